#include "integration/SingleInstance.h"

#include "platform/DamagedFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tamrel {
namespace {

constexpr const char* kLockName = "tamrel.lock";
constexpr int kLockRounds = 4;
constexpr const char* kSocketPrefix = "tamrel-";
constexpr qsizetype kSocketKeyLength = 32; // hexadecimal digits of 128 random bits
constexpr const char* kShowRequest = "show";
constexpr const char* kShownAnswer = "shown\n";
// Longer than any token a launcher hands out; a longer request is no request.
constexpr qsizetype kLongestToken = 512;

QString lockRefusalSentence(const QString& dataDirectory, const QString& reason) {
    return QStringLiteral("Tamrel could not lock its data folder %1 (%2), so it opens no library "
                          "there; make sure Tamrel can write to that folder, then open Tamrel "
                          "again.")
        .arg(dataDirectory, reason);
}

QString heldRefusalSentence(const QString& dataDirectory) {
    return QStringLiteral("Another Tamrel still holds the data folder %1 and does not answer, so "
                          "this one opens its library there once the other Tamrel has quit.")
        .arg(dataDirectory);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A launcher's token is printable ASCII without spaces; anything else is not passed on.
bool passableToken(const QByteArray& token) {
    return !token.isEmpty() && token.size() <= kLongestToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &length) == 0 &&
           credentials.uid == ::getuid();
}

// The request to show the window, with the launcher's token when it may be passed on.
QByteArray showRequest(const QByteArray& activationToken) {
    QByteArray request(kShowRequest);
    if (passableToken(activationToken))
        request += ' ' + activationToken;
    return request + '\n';
}

// Asks the Tamrel listening on `name` to show its window; true once it answered that it did.
bool askToShow(const QByteArray& name, const QByteArray& activationToken, int milliseconds) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(QString::fromLatin1(name));
    const QDeadlineTimer deadline(milliseconds);
    if (!socket.waitForConnected(std::max(1, int(deadline.remainingTime()))))
        return false;
    if (!peerIsThisUser(socket.socketDescriptor()))
        return false;
    socket.write(showRequest(activationToken));
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(std::max(1, int(deadline.remainingTime())));
    }
    return socket.readLine(64) == kShownAnswer;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDirectory, QObject* parent)
    : SingleInstance(dataDirectory, Timing{}, Hooks{}, parent) {}

SingleInstance::SingleInstance(const QString& dataDirectory, Timing timing, Hooks hooks,
                               QObject* parent)
    : QObject(parent), dataDirectory_(dataDirectory), timing_(timing), hooks_(std::move(hooks)) {
    takeLock();
}

SingleInstance::~SingleInstance() {
    stopListening();
    closeLockFile();
}

void SingleInstance::takeLock() {
    QDir().mkpath(dataDirectory_);
    ::chmod(QFile::encodeName(dataDirectory_).constData(), 0700);
    lockPath_ = QFile::encodeName(dataDirectory_ + u'/' + kLockName).toStdString();
    if (lockAtPath()) {
        first_ = true;
        listen();
    }
}

bool SingleInstance::lockAtPath() {
    // A few rounds: the file at the path may be replaced between the look and the lock.
    for (int round = 0; round < kLockRounds; ++round) {
        if (lockFile_ < 0 && !openAtPath())
            return false;
        if (hooks_.beforeLock)
            hooks_.beforeLock();
        if (::flock(lockFile_, LOCK_EX | LOCK_NB) != 0) {
            // Held: another Tamrel runs, whatever other names its file has. Its file stays open,
            // to ask that Tamrel and to try again.
            if (errno == EWOULDBLOCK)
                return false;
            refusal_ = lockRefusalSentence(dataDirectory_, systemReason(errno));
            closeLockFile();
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(lockFile_, &locked) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            if (locked.st_nlink == 1) {
                if ((locked.st_mode & 07777) != 0600)
                    ::fchmod(lockFile_, 0600);
                return true;
            }
            // A second name (a backup made with links, a tool that links identical files): the
            // socket's name written here would change that other file too. Nobody else holds
            // this one now, so it is kept aside with its other names, and a new one made.
            try {
                keepDamagedFileAside(lockPath_);
            } catch (const std::system_error& error) {
                refusal_ = lockRefusalSentence(dataDirectory_,
                                               QString::fromLocal8Bit(error.code().message()));
                closeLockFile();
                return false;
            }
        }
        // The path names another file now, or none: the file locked is no longer the lock. It is
        // let go, and the one at the path tried.
        closeLockFile();
    }
    refusal_ = lockRefusalSentence(dataDirectory_, systemReason(EEXIST));
    return false;
}

bool SingleInstance::openAtPath() {
    for (int round = 0; round < kLockRounds; ++round) {
        struct stat seen {};
        if (::lstat(lockPath_.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
            // A folder, link or pipe: never opened, never followed, and never anyone's lock.
            try {
                keepDamagedFileAside(lockPath_);
            } catch (const std::system_error& error) {
                refusal_ = lockRefusalSentence(dataDirectory_,
                                               QString::fromLocal8Bit(error.code().message()));
                return false;
            }
            continue;
        }
        const int fd =
            ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == EEXIST)
                continue;
            refusal_ = lockRefusalSentence(dataDirectory_, systemReason(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        lockFile_ = fd;
        return true;
    }
    refusal_ = lockRefusalSentence(dataDirectory_, systemReason(EEXIST));
    return false;
}

void SingleInstance::closeLockFile() {
    if (lockFile_ >= 0)
        ::close(lockFile_);
    lockFile_ = -1;
}

void SingleInstance::listen() {
    QByteArray key;
    for (int word = 0; word < 4; ++word) {
        const quint32 random = QRandomGenerator::system()->generate();
        key += QByteArray::number(random, 16).rightJustified(8, '0');
    }
    const QByteArray name = kSocketPrefix + key;
    server_ = new QLocalServer(this);
    // A name outside the file system: no folder, mode or environment stands in its way, and only
    // the lock file, which only this user can read, tells it.
    server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server_->listen(QString::fromLatin1(name))) {
        delete server_;
        server_ = nullptr;
        return;
    }
    const QByteArray record = name + '\n';
    if (::ftruncate(lockFile_, 0) != 0 ||
        ::pwrite(lockFile_, record.constData(), std::size_t(record.size()), 0) != record.size()) {
        stopListening();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only whole requests count; anything else from the socket is ignored.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(kLongestToken + 16).trimmed();
                    const qsizetype space = line.indexOf(' ');
                    const QByteArray verb = space < 0 ? line : line.left(space);
                    const QByteArray token = space < 0 ? QByteArray() : line.mid(space + 1);
                    if (verb != kShowRequest)
                        continue;
                    emit showRequested(passableToken(token) ? token : QByteArray());
                    socket->write(kShownAnswer);
                    socket->flush();
                }
            });
        }
    });
}

void SingleInstance::stopListening() {
    if (!server_)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
    // Later launches find no name to ask and wait for the lock. Should the name stay, they find
    // nobody listening under it, and wait all the same.
    if (lockFile_ >= 0 && first_ && ::ftruncate(lockFile_, 0) != 0)
        return;
}

std::optional<QByteArray> SingleInstance::socketName() const {
    char buffer[64] = {};
    const ssize_t got = ::pread(lockFile_, buffer, sizeof buffer, 0);
    const qsizetype length = std::ssize(std::string_view(kSocketPrefix)) + kSocketKeyLength;
    if (got != length + 1 || buffer[length] != '\n')
        return std::nullopt;
    const QByteArray name(buffer, length);
    if (!name.startsWith(kSocketPrefix))
        return std::nullopt;
    const QByteArray key = name.mid(std::ssize(std::string_view(kSocketPrefix)));
    if (!std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return name;
}

void SingleInstance::becomeFirst() {
    first_ = true;
    refusal_.reset();
    listen();
}

SingleInstance::HandOver SingleInstance::handOver(const QByteArray& activationToken) {
    if (first_)
        return HandOver::becameFirst;
    if (!isHeldElsewhere())
        return HandOver::waiting; // no lock can be had here: the refusal says why
    const QDeadlineTimer deadline(timing_.answerMilliseconds);
    for (;;) {
        // The running Tamrel ended: this launch runs in its place.
        if (lockAtPath()) {
            becomeFirst();
            return HandOver::becameFirst;
        }
        if (!isHeldElsewhere())
            return HandOver::waiting; // no lock can be had here now: the refusal says why
        if (const std::optional<QByteArray> name = socketName()) {
            if (askToShow(*name, activationToken,
                          int(std::max<qint64>(1, deadline.remainingTime()))))
                return HandOver::shown;
        }
        if (deadline.hasExpired())
            break;
        // Quitting takes a moment: its last file, its index closed.
        QThread::msleep(50);
    }
    refusal_ = heldRefusalSentence(dataDirectory_);
    return HandOver::waiting;
}

void SingleInstance::waitForLock(const QByteArray& activationToken) {
    if (!isHeldElsewhere() || retry_)
        return;
    activationToken_ = activationToken;
    retry_ = new QTimer(this);
    retry_->setInterval(timing_.retryMilliseconds);
    connect(retry_, &QTimer::timeout, this, &SingleInstance::retryWaiting);
    retry_->start();
    // The first round too runs from the event loop, so what it finds is told from there.
    QTimer::singleShot(0, this, &SingleInstance::retryWaiting);
}

void SingleInstance::retryWaiting() {
    if (first_)
        return;
    if (lockAtPath()) {
        retry_->stop();
        if (asker_)
            asker_->abort();
        becomeFirst();
        emit lockTaken();
        return;
    }
    if (!asker_)
        askWhileWaiting();
}

// A request that stays pending until the running Tamrel answers it (a frozen one may later) or
// its connection ends (it quit, or never listened); then the next round asks again.
void SingleInstance::askWhileWaiting() {
    const std::optional<QByteArray> name = socketName();
    if (!name)
        return;
    auto* socket = new QLocalSocket(this);
    asker_ = socket;
    socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    const auto drop = [this, socket] {
        if (asker_ == socket)
            asker_ = nullptr;
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::errorOccurred, this, drop);
    connect(socket, &QLocalSocket::disconnected, this, drop);
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            return;
        }
        socket->write(showRequest(activationToken_));
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine())
            return;
        if (socket->readLine(64) != kShownAnswer || first_)
            return;
        retry_->stop();
        emit shownElsewhere();
    });
    socket->connectToServer(QString::fromLatin1(*name));
}

QByteArray SingleInstance::launcherActivationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(variable);
        if (passableToken(token))
            return token;
    }
    return {};
}

} // namespace tamrel

#include "moc_SingleInstance.cpp"
