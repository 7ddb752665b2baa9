#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

// Opens files with their default application and reveals them in the file manager, never
// through a shell. A program (an executable file, a .desktop launcher, an AppImage) is revealed
// instead of opened, so a click in a file list never runs anything. What the desktop answers is
// ignored.
class FileOpener final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Desktop {
        std::function<bool(const QUrl&)> openUrl; // default: QDesktopServices::openUrl
        // Asks the file manager to show the items; calls `fallback` (on the main thread, later)
        // when no file manager answers. Default: FileManager1 over D-Bus.
        std::function<void(const QList<QUrl>&, std::function<void()> fallback)> showItems;
    };

    explicit FileOpener(Desktop desktop = {}, QObject* parent = nullptr);

    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void reveal(const QString& path);

    // True for files that must be revealed rather than opened.
    static bool isProgram(const QString& path);

    static FileOpener* create(QQmlEngine* engine, QJSEngine* scriptEngine);

private:
    Desktop desktop_;
};

} // namespace tamrel
