/*
 * Turns desktop and logind events into two signals, one for leaving the application and one for
 * sleep or a session change. The constructor subscribes to the application state, then to the
 * sleep announcement, then to this process's session, and stops early where the bus or session is
 * absent. A descriptor from logind delays sleep: it is taken at start and after waking, and given
 * up when the owner reports the key forgotten. Calls to logind block for at most two seconds each.
 */
#include "integration/DesktopVaultLockSignals.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QGuiApplication>
#include <unistd.h>

namespace tamrel {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Calls logind directly, without the introspection round trip an interface object makes.
QDBusMessage callLogind(const QString& path, const QString& interfaceName, const QString& method,
                        const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, path, interfaceName, method);
    call.setArguments(arguments);
    // Blocks the calling thread until logind answers or 2000 milliseconds pass; a timeout comes
    // back as an error message, which callers see as an invalid reply.
    return QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
}

} // namespace

DesktopVaultLockSignals::DesktopVaultLockSignals(QObject* parent) : VaultLockSignals(parent) {
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Every state but active counts, including inactive, where the windows may
                    // still be visible but without focus.
                    if (state != Qt::ApplicationActive)
                        emit leftApplication();
                });
    }

    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the delay is taken, so that an announcement the delay holds up is also
    // heard.
    bus.connect(kLogindService, kLogindPath, kManagerInterface, QStringLiteral("PrepareForSleep"),
                this, SLOT(prepareForSleep(bool)));
    holdSleep();

    // The method takes an unsigned 32-bit number, and D-Bus matches argument types strictly, so
    // the process id is cast before it goes into the variant.
    const QDBusReply<QDBusObjectPath> session =
        callLogind(kLogindPath, kManagerInterface, QStringLiteral("GetSessionByPID"),
                   {QVariant::fromValue(static_cast<quint32>(::getpid()))});
    // A process outside any logind session gets an error here; the sleep handling set up above
    // keeps working without a session path.
    if (!session.isValid())
        return;
    sessionPath_ = session.value().path();
    bus.connect(kLogindService, sessionPath_, kLogindSessionInterface, QStringLiteral("Lock"), this,
                SLOT(sessionLocked()));
    bus.connect(kLogindService, sessionPath_, kPropertiesInterface,
                QStringLiteral("PropertiesChanged"), this,
                SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

DesktopVaultLockSignals::~DesktopVaultLockSignals() = default;

void DesktopVaultLockSignals::keyForgotten() {
    // Closing the descriptor lets the sleep go on.
    sleepDelay_ = QDBusUnixFileDescriptor();
}

void DesktopVaultLockSignals::prepareForSleep(bool sleeping) {
    // The delay is still held while this signal is handled; it ends when keyForgotten is called.
    // The announcement with false comes after waking, when a new delay is needed for the next
    // sleep.
    if (sleeping)
        emit sleepingOrSessionChanged();
    else
        holdSleep();
}

void DesktopVaultLockSignals::sessionLocked() {
    emit sleepingOrSessionChanged();
}

void DesktopVaultLockSignals::sessionPropertiesChanged(const QString& interfaceName,
                                                       const QVariantMap& changed,
                                                       const QStringList& invalidated) {
    // The signal carries properties of whichever interface changed on the session object, so the
    // others are filtered out.
    if (interfaceName != kLogindSessionInterface)
        return;
    // D-Bus may send a changed property with its new value or just list it as invalidated. The
    // value is used when present; otherwise it has to be fetched.
    if (const auto active = changed.find(QStringLiteral("Active")); active != changed.end()) {
        if (!active->toBool())
            emit sleepingOrSessionChanged();
    } else if (invalidated.contains(QStringLiteral("Active"))) {
        readSessionActive();
    }
}

void DesktopVaultLockSignals::readSessionActive() {
    const QDBusReply<QVariant> active =
        callLogind(sessionPath_, kPropertiesInterface, QStringLiteral("Get"),
                   {kLogindSessionInterface, QStringLiteral("Active")});
    // A failed read says nothing about the session, so it is not taken as inactive.
    if (active.isValid() && !active.value().toBool())
        emit sleepingOrSessionChanged();
}

void DesktopVaultLockSignals::holdSleep() {
    // Keeps a single delay at a time; asking again while one is held does nothing.
    if (sleepDelay_.isValid())
        return;
    // The mode "delay" postpones sleep only up to logind's own time limit, so locking must finish
    // quickly; it cannot prevent sleep. The lock lasts as long as the returned descriptor stays
    // open.
    const QDBusReply<QDBusUnixFileDescriptor> delay =
        callLogind(kLogindPath, kManagerInterface, QStringLiteral("Inhibit"),
                   {QStringLiteral("sleep"), QStringLiteral("Tamrel"),
                    QStringLiteral("Locking the vault before sleep"), QStringLiteral("delay")});
    // When logind refuses, the descriptor stays invalid and sleep is merely not delayed; the
    // announcement still arrives.
    if (delay.isValid())
        sleepDelay_ = delay.value();
}

} // namespace tamrel
