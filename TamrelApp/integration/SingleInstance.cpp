#include "integration/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

constexpr const char* kShowRequest = "show\n";

} // namespace

SingleInstance::SingleInstance(const QString& dataDirectory, QObject* parent)
    : QObject(parent), dataDirectory_(dataDirectory) {
    QDir().mkpath(dataDirectory);
    ::chmod(QFile::encodeName(dataDirectory).constData(), 0700);
    const QByteArray lockPath = QFile::encodeName(dataDirectory + QStringLiteral("/tamrel.lock"));
    lockFile_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile_ < 0)
        return;
    if (::flock(lockFile_, LOCK_EX | LOCK_NB) != 0) {
        first_ = errno != EWOULDBLOCK;
        ::close(lockFile_);
        lockFile_ = -1;
        return;
    }
    listen();
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
    if (lockFile_ >= 0)
        ::close(lockFile_);
}

QString SingleInstance::socketPath(const QString& dataDirectory) {
    // Named after the folder, so each data folder has its own Tamrel; short, for a socket's
    // path.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(QDir(dataDirectory).absolutePath()),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::stat(QFile::encodeName(runtime).constData(), &info) == 0 &&
        S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
        return runtime + QStringLiteral("/tamrel-") + QString::fromLatin1(key);
    return dataDirectory + QStringLiteral("/tamrel.socket");
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath(dataDirectory_);
    // Whoever held the lock before is gone: a socket left at the path is theirs.
    QLocalServer::removeServer(path);
    if (!server_->listen(path))
        return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only whole requests count; anything else from the socket is ignored.
                while (socket->canReadLine())
                    if (socket->readLine(64) == kShowRequest)
                        emit showRequested();
            });
        }
    });
}

bool SingleInstance::handOver() const {
    const QString path = socketPath(dataDirectory_);
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(1000)) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            return sent;
        }
        // The running Tamrel took the lock but may not listen yet.
        QThread::msleep(100);
    }
    return false;
}

} // namespace tamrel

#include "moc_SingleInstance.cpp"
