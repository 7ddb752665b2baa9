/*
 * Opens files in their applications or shows them in a file manager, and turns failures into
 * sentences for the user. Both paths first check that the file still exists; a program is revealed
 * instead of run. Revealing asks the file manager over D-Bus and falls back to opening the parent
 * folder through the launcher. Results can arrive after the opener is gone, so the asynchronous
 * steps carry copies and a guarded pointer, and a shared notices object also receives each
 * sentence.
 */
#include "integration/FileOpener.h"

#include "actions/ActionMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QPointer>
#include <cerrno>
#include <sys/stat.h>

namespace tamrel {
namespace {

// org.freedesktop.FileManager1.ShowItems: opens a file-manager window with the items selected.
// Asynchronous, so a file manager that is slow to start never holds up the window.
void showItemsOverDBus(const QList<QUrl>& items, std::function<void()> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the fallback runs at once, before this function returns.
    if (!bus.isConnected()) {
        fallback();
        return;
    }
    QStringList uris;
    for (const QUrl& item : items)
        uris << item.toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // ShowItems takes the list of URIs and then a startup id, and both must be there for the
    // signature to match.
    call << uris << QString();
    // The call gives up after 5000 milliseconds. A timeout is an error like a missing file manager
    // and leads to the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, fallback = std::move(fallback)] {
                         if (watcher->isError())
                             fallback();
                         // The watcher has no parent, so it must free itself, and only after its
                         // signal has returned.
                         watcher->deleteLater();
                     });
}

} // namespace

FileOpener::FileOpener(Desktop desktop, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)) {
    // Each unset member gets its standard version by itself, so a host can replace one and keep
    // the other. The default launcher is read here; changing it later does not affect this opener.
    if (!desktop_.openUrl)
        desktop_.openUrl = defaultLauncher();
    if (!desktop_.showItems)
        desktop_.showItems = &showItemsOverDBus;
}

FileOpener* FileOpener::create(QQmlEngine*, QJSEngine*) {
    return new FileOpener();
}

bool FileOpener::isProgram(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // These two are judged by suffix alone, whatever their mode, because a desktop may start them
    // when they are opened. The suffix is lowered first, so "Tool.AppImage" matches too.
    if (suffix == QLatin1String("desktop") || suffix == QLatin1String("appimage"))
        return true;
    struct stat info {};
    const QByteArray local = path.toUtf8();
    if (::lstat(local.constData(), &info) != 0)
        return false;
    // One execute bit for anyone is enough: mode 0744 counts, 0644 does not. Folders also carry
    // execute bits, so only regular files qualify and a folder is still opened normally.
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

QString FileOpener::missingText(const QString& path) {
    struct stat info {};
    // Only "no such entry" and "a parent is not a folder" prove the file is gone. Another error,
    // such as a denied permission, leaves the question open, and the launcher gets to try. A link
    // whose target is gone still exists for lstat. The errno test has to follow lstat directly,
    // before another call overwrites it.
    if (path.isEmpty() || ::lstat(path.toUtf8().constData(), &info) == 0 ||
        (errno != ENOENT && errno != ENOTDIR))
        return {};
    const QString folder = QFileInfo(path).absolutePath();
    // Uses stat, so a parent that is a link to a folder counts as present. The sentence then
    // depends on whether the folder is gone too or just the file.
    if (::stat(folder.toUtf8().constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QString::fromUtf8(action_messages::kNoLongerExists);
    return QStringLiteral("This file no longer exists.");
}

FileOpenerNotices& FileOpener::notices() {
    // Never destroyed: openers may outlive any owner one could give it.
    static auto* const shared = new FileOpenerNotices;
    return *shared;
}

bool FileOpener::reportMissing(const QString& path) {
    const QString sentence = missingText(path);
    if (sentence.isEmpty())
        return false;
    // Reported here, so callers only need to stop when this returns true.
    report(sentence);
    return true;
}

void FileOpener::report(const QString& sentence) {
    // Sent twice on purpose: to listeners of this opener and to those of the shared object, who
    // need not know the opener.
    emit notOpened(sentence);
    emit notices().notOpened(sentence);
}

void FileOpener::open(const QString& path) {
    if (path.isEmpty() || reportMissing(path))
        return;
    // Handing a program to the launcher could run it, so the file manager shows it instead.
    if (isProgram(path)) {
        reveal(path);
        return;
    }
    launch(desktop_, this, QUrl::fromLocalFile(path), kNoApplication, false);
}

// xdg-open's exit statuses say why it failed: 2, the file was not found; 3, nothing is set to
// open it (no application for its type, or no file manager for a folder); 4, the application it
// chose failed. Each is said with what the user can do; any other status (and gio's, which tell
// no reason) names the launcher and its status with the general remedy.
QString FileOpener::launchFailedText(const LaunchResult& result, bool folder) {
    const bool xdgOpen = result.launcher == QLatin1String("xdg-open");
    // The exit codes are read as reasons for xdg-open alone; gio ending with 3 falls through to
    // the general sentence.
    if (xdgOpen && result.status == 3)
        return QString::fromUtf8(folder ? kNoFileManager : kNoApplication);
    if (xdgOpen && result.status == 2)
        return folder ? QStringLiteral("The desktop could not find this file\u2019s folder. It may "
                                       "have been moved or renamed; search for the file again.")
                      : QStringLiteral("The desktop could not find this file. It may have been "
                                       "moved or renamed; search for it again.");
    if (xdgOpen && result.status == 4)
        return folder ? QStringLiteral("The file manager set to show folders did not start. "
                                       "Choose another in your desktop\u2019s settings.")
                      : QStringLiteral("The application set to open this file did not start. "
                                       "Choose another for this kind of file in your "
                                       "desktop\u2019s settings.");
    const QString what = folder ? QStringLiteral("The desktop could not show this file's folder")
                                : QStringLiteral("The desktop could not open this file");
    // The launcher reports -1 when its process crashed or never started, so there is no exit
    // status to name.
    if (result.status < 0)
        return QStringLiteral("%1: %2 stopped before it finished. Try again.")
            .arg(what, result.launcher);
    const QString remedy =
        folder ? QStringLiteral("Check that a file manager is set in your desktop\u2019s "
                                "settings, then try again.")
               : QStringLiteral("Check that an application is set for this kind of file in "
                                "your desktop\u2019s settings, then try again.");
    // The first call fills %1 and %2 together; the next ones then fill %3 and %4. For gio ending
    // with 2 on a file the middle reads "gio open ended with status 2."
    return QStringLiteral("%1: %2 ended with status %3. %4")
        .arg(what, result.launcher)
        .arg(result.status)
        .arg(remedy);
}

void FileOpener::launch(const Desktop& desktop, QPointer<FileOpener> self, const QUrl& url,
                        const char* absent, bool folder) {
    // The text for a missing launcher is captured as a bare pointer, so it must be a constant that
    // outlives the request, as both callers' are.
    desktop.openUrl(url, [self, absent, folder](const LaunchResult& result) {
        if (result.outcome == LaunchResult::opened)
            return;
        const QString sentence = result.outcome == LaunchResult::noLauncher
                                     ? QString::fromUtf8(absent)
                                     : launchFailedText(result, folder);
        // An opener made for one click is gone by the time its launcher ends: the window still
        // hears of the failure.
        if (self)
            self->report(sentence);
        else
            emit notices().notOpened(sentence);
    });
}

void FileOpener::reveal(const QString& path) {
    // An open of a program passes through this check a second time, which catches a file removed
    // in between.
    if (path.isEmpty() || reportMissing(path))
        return;
    const QUrl parent = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // The fallback may run seconds later, so it holds its own copy of the desktop functions and a
    // QPointer that turns null with the opener. It opens the parent folder, where the file is not
    // selected, and failures are worded for a folder.
    desktop_.showItems({QUrl::fromLocalFile(path)},
                       [self = QPointer<FileOpener>(this), desktop = desktop_, parent] {
                           launch(desktop, self, parent, kNoFileManager, true);
                       });
}

} // namespace tamrel

#include "moc_FileOpener.cpp"
