#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tamrel::test {

// A D-Bus daemon of the test's own, so fakes of desktop services never meet the real ones. Its
// configuration names no service directories: nothing is started on demand.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // A new connection to the bus: each one is a client of its own, with its own unique name.
    QDBusConnection connect();
    // A connection under the name `name`, which code that looks a connection up by its name
    // (`QDBusConnection(name)`) then finds; closed with the bus.
    QDBusConnection connectAs(const QString& name);

private:
    QTemporaryDir directory_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace tamrel::test
