/*
 * Answers whether the desktop is dark or light, from the settings portal when it has stated a
 * preference and from the palette otherwise. One asynchronous read supplies the first value and
 * SettingChanged supplies later ones; both pass through unwrap and fromPortalValue into apply,
 * which stores the result. It signals only when the effective scheme differs, so a portal value
 * that merely confirms the palette stays silent.
 */
#include "integration/PortalColorScheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace tamrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Replies nest the value in one or two variants depending on the portal's version.
QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A value that QtDBus left undecoded is taken to hold one more variant, which is extracted by
    // hand.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        value = inner.variant();
    }
    return value;
}

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent) : SystemColorScheme(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so a change made while the read is under way is not missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: the window must not stall on a slow or absent portal.
    QDBusMessage read =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                QDBusPendingReply<QVariant> reply = *call;
                // A call unanswered after 2000 milliseconds also ends as an error; portalScheme_
                // then stays as it is, and without a change signal the palette goes on deciding.
                if (!reply.isError())
                    apply(fromPortalValue(unwrap(reply.value())));
                call->deleteLater();
            });
}

ColorScheme PortalColorScheme::scheme() const {
    if (portalScheme_)
        return *portalScheme_;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so a window colour of 127 counts as dark and one of 128 as
    // light.
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

std::optional<ColorScheme> PortalColorScheme::fromPortalValue(const QVariant& value) {
    bool ok = false;
    const uint preference = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (preference == 1)
        return ColorScheme::dark;
    if (preference == 2)
        return ColorScheme::light;
    // A value such as 0 clears an earlier preference and gives the decision back to the palette.
    return std::nullopt;
}

void PortalColorScheme::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group == kGroup && key == kKey)
        apply(fromPortalValue(unwrap(value.variant())));
}

void PortalColorScheme::apply(std::optional<ColorScheme> scheme) {
    const ColorScheme before = this->scheme();
    portalScheme_ = scheme;
    if (this->scheme() != before)
        emit schemeChanged();
}

} // namespace tamrel

#include "moc_PortalColorScheme.cpp"
