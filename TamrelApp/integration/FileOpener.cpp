#include "integration/FileOpener.h"

#include "actions/ActionMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <cerrno>
#include <sys/stat.h>

namespace tamrel {
namespace {

bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// org.freedesktop.FileManager1.ShowItems: opens a file-manager window with the items selected.
// Asynchronous, so a file manager that is slow to start never holds up the window.
void showItemsOverDBus(const QList<QUrl>& items, std::function<void()> fallback) {
    QDBusConnection bus = QDBusConnection::sessionBus();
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
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [watcher, fallback = std::move(fallback)] {
                         if (watcher->isError())
                             fallback();
                         watcher->deleteLater();
                     });
}

} // namespace

FileOpener::FileOpener(Desktop desktop, QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)) {
    if (!desktop_.openUrl)
        desktop_.openUrl = &openWithDesktop;
    if (!desktop_.showItems)
        desktop_.showItems = &showItemsOverDBus;
}

FileOpener* FileOpener::create(QQmlEngine*, QJSEngine*) {
    return new FileOpener();
}

bool FileOpener::isProgram(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("desktop") || suffix == QLatin1String("appimage"))
        return true;
    struct stat info {};
    const QByteArray local = path.toUtf8();
    if (::lstat(local.constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

QString FileOpener::missingText(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(path.toUtf8().constData(), &info) == 0 ||
        (errno != ENOENT && errno != ENOTDIR))
        return {};
    const QString folder = QFileInfo(path).absolutePath();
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
    report(sentence);
    return true;
}

void FileOpener::report(const QString& sentence) {
    emit notOpened(sentence);
    emit notices().notOpened(sentence);
}

void FileOpener::open(const QString& path) {
    if (path.isEmpty() || reportMissing(path))
        return;
    if (isProgram(path)) {
        reveal(path);
        return;
    }
    if (!desktop_.openUrl(QUrl::fromLocalFile(path)))
        report(QString::fromUtf8(kNoApplication));
}

void FileOpener::reveal(const QString& path) {
    if (path.isEmpty() || reportMissing(path))
        return;
    const QUrl parent = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    desktop_.showItems({QUrl::fromLocalFile(path)},
                       [self = QPointer<FileOpener>(this), openUrl = desktop_.openUrl, parent] {
                           if (!openUrl(parent) && self)
                               self->report(QString::fromUtf8(kNoFileManager));
                       });
}

} // namespace tamrel

#include "moc_FileOpener.cpp"
