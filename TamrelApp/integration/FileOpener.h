#pragma once

#include "integration/DesktopLauncher.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

// What every opener could not open or reveal, wherever it was made (a page's shared opener, a
// menu's), for the window to show in one place.
class FileOpenerNotices final : public QObject {
    Q_OBJECT

signals:
    void notOpened(const QString& sentence);
};

// Opens files with their default application and reveals them in the file manager, never
// through a shell. A program (an executable file, a .desktop launcher, an AppImage) is revealed
// instead of opened, so a click in a file list never runs anything. A file that is no longer at
// its path is not handed to the desktop: `notOpened`, and `notices()` for every opener, say why,
// for the window to show. They also say so when the desktop has no application for the file, or
// no file manager and no application for its folder, and when its launcher fails, since the
// desktop itself shows nothing.
class FileOpener final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Desktop {
        // Opens the URL and tells, perhaps later, how it went. Default: `defaultLauncher()`.
        Launcher openUrl;
        // Asks the file manager to show the items; calls `fallback` (on the main thread, later)
        // when no file manager answers. Default: FileManager1 over D-Bus.
        std::function<void(const QList<QUrl>&, std::function<void()> fallback)> showItems;
    };

    explicit FileOpener(Desktop desktop = {}, QObject* parent = nullptr);

    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void reveal(const QString& path);

    // True for files that must be revealed rather than opened.
    static bool isProgram(const QString& path);
    // Why the file at `path` cannot be opened or revealed because it is gone: "This file no longer
    // exists." or, when its folder went too, that the folder was moved or deleted. Empty while
    // something is at the path.
    static QString missingText(const QString& path);
    // What is said when the desktop opens nothing for a file, or shows nothing for it.
    static constexpr const char* kNoApplication = "No application is set to open this file.";
    static constexpr const char* kNoFileManager = "No file manager is set to show this file.";
    // What is said when the desktop's launcher ran and failed: for opening the file, or for
    // opening its folder when no file manager answered.
    static QString launchFailedText(const LaunchResult& result, bool folder);

    static FileOpener* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // The refusals of every opener of the process. Main thread only.
    static FileOpenerNotices& notices();

signals:
    // A file was not opened or revealed; `sentence` says why.
    void notOpened(const QString& sentence);

private:
    // Emits `notOpened` and answers true when the file is gone.
    bool reportMissing(const QString& path);
    void report(const QString& sentence);
    // Hands `url` to the desktop and says what it could not do: `absent` when it has nothing to
    // open it with.
    static void launch(const Desktop& desktop, QPointer<FileOpener> self, const QUrl& url,
                       const char* absent, bool folder);

    Desktop desktop_;
};

} // namespace tamrel
