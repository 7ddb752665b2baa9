/*
 * Reads desktop settings over the session bus and hears of their changes. `read` sends a `Read`
 * call and returns at once; the reply comes later through the event loop, is unwrapped by
 * `plainValue` and handed to the caller's function. `watchChanges` subscribes a slot whose values
 * arrive still wrapped, so a receiver has to unwrap them itself.
 */
#include "integration/PortalSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tamrel::portal {

namespace {

const QString kSettingsService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

// Takes off one layer per turn: a variant holding a variant holding 1 needs two turns, and the
// third returns 1.
QVariant plainValue(QVariant value) {
    for (;;) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            // A marshalled array or structure can't be taken out without knowing its concrete
            // type, so it goes back as it is.
            if (argument.currentType() != QDBusArgument::VariantType)
                return value;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            return value;
        }
    }
}

void read(QObject* context, const QString& group, const QString& key,
          std::function<void(const QVariant&)> apply, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kSettingsService, kSettingsPath,
                                                       kSettingsInterface, QStringLiteral("Read"));
    call << group << key;
    // As a child of `context` the watcher dies with it, so a late reply never reaches a destroyed
    // object.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, apply = std::move(apply)] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            // A timeout or a portal error arrives as an error message, and `apply` is then not
            // called.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                apply(plainValue(reply.arguments().constFirst()));
        });
}

bool watchChanges(QObject* receiver, const char* slot) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    bus.connect(kSettingsService, kSettingsPath, kSettingsInterface,
                QStringLiteral("SettingChanged"), receiver, slot);
    return true;
}

} // namespace tamrel::portal
