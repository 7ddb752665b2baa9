/*
 * Feeds three portal settings into two flags, one for motion and one for transparency. The
 * constructor subscribes to changes and then starts one asynchronous read per setting; replies and
 * change signals both arrive in apply, which picks the flag by group and key and ignores other
 * pairs. Two of the settings share the transparency flag, so each is remembered separately and the
 * flag is set from both.
 */
#include "integration/PortalDesktopSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tamrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeAccessibility = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// The portal wraps values in one or two variants depending on its version.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent) : DesktopSettings(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(kGnomeInterface, QStringLiteral("enable-animations"));
    read(kGnomeAccessibility, QStringLiteral("high-contrast"));
    read(kAppearance, QStringLiteral("contrast"));
}

// The group and key are kept with the pending call, because the reply carries only the value.
void PortalDesktopSettings::read(const QString& group, const QString& key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The watcher is a child of this object, which is also the connection's context, so nothing
    // runs after the object is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // A desktop that does not know the key answers with an error, which leaves the flag
        // untouched.
        if (!reply.isError())
            apply(group, key, reply.value().variant());
    });
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value) {
    const QVariant plain = unwrapped(value);
    if (group == kGnomeInterface && key == u"enable-animations") {
        setReduceMotion(!plain.toBool());
    } else if (group == kGnomeAccessibility && key == u"high-contrast") {
        gnomeHighContrast_ = plain.toBool();
        // Turning GNOME's high contrast off while the portal's contrast is 1 keeps transparency
        // reduced.
        setReduceTransparency(gnomeHighContrast_ || portalHighContrast_);
    } else if (group == kAppearance && key == u"contrast") {
        // Only the value 1 counts as high contrast; a change to 0 clears it.
        portalHighContrast_ = plain.toUInt() == 1;
        setReduceTransparency(gnomeHighContrast_ || portalHighContrast_);
    }
}

} // namespace tamrel

#include "moc_PortalDesktopSettings.cpp"
