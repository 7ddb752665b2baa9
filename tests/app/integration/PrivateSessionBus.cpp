/*
 * Starts a `dbus-daemon` with a configuration written to a temporary directory and hands out named
 * connections to it. The constructor blocks until the daemon prints its address; on failure the
 * address stays empty, which is what `isRunning` reports. The destructor closes the connections
 * before it stops the daemon.
 */
#include "integration/PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QFile>

namespace tamrel::test {

PrivateSessionBus::PrivateSessionBus() {
    const QString config = directory_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(
        QStringLiteral(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(directory_.path())
            .toUtf8());
    // Closing flushes the configuration to disk before the daemon reads it.
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(10'000);
    // Ends on a complete line, after ten seconds, or when the daemon exits or cannot be started.
    while (!daemon_.canReadLine() && !deadline.hasExpired() &&
           daemon_.state() != QProcess::NotRunning)
        daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    if (daemon_.canReadLine())
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : connections_)
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(10'000);
    }
}

QDBusConnection PrivateSessionBus::connect() {
    // Qt keeps connection names for the whole process, so the counter is shared by all buses; a
    // repeated name would return the existing connection.
    static int connections = 0;
    const QString name = QStringLiteral("tamrel-test-bus-%1").arg(++connections);
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

QDBusConnection PrivateSessionBus::connectAs(const QString& name) {
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

} // namespace tamrel::test
