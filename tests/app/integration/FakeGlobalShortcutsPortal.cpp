/*
 * Plays the desktop portal for global shortcuts on the bus a test passes in. CreateSession and
 * BindShortcuts record what was asked, hand back a request path at once and queue a Response
 * signal on that path. A granted session gets its own bus object, whose Close reports back into
 * the portal's lists. The second class takes the same name and path but offers no shortcuts
 * interface.
 */
#include "integration/FakeGlobalShortcutsPortal.h"

#include <QMetaObject>

namespace tamrel::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

FakeGlobalShortcutsPortal::FakeGlobalShortcutsPortal(QDBusConnection bus) : bus_(std::move(bus)) {
    // BindShortcuts takes a custom list type, which Qt D-Bus can carry only once registered, so
    // this precedes the export.
    PortalHotKeyBackend::registerTypes();
    // The object goes up before the name, so a client that sees the name appear finds the object
    // in place.
    bus_.registerObject(kPath, this,
                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    bus_.registerService(kService);
}

FakeGlobalShortcutsPortal::~FakeGlobalShortcutsPortal() {
    bus_.unregisterService(kService);
    // Session paths lie below kPath, so this also takes them off the bus before sessionObjects_ is
    // destroyed.
    bus_.unregisterObject(kPath, QDBusConnection::UnregisterTree);
}

QString FakeGlobalShortcutsPortal::requestPath(const QDBusMessage& message,
                                               const QVariantMap& options) const {
    // Sender ":1.42" with handle_token "t1" gives kPath + "/request/1_42/t1", a path the caller
    // can work out beforehand.
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("%1/request/%2/%3")
        .arg(kPath, sender, options.value(QStringLiteral("handle_token")).toString());
}

// The lambda holds copies because it runs from the event loop, after the calling slot has
// returned.
void FakeGlobalShortcutsPortal::respondLater(const QString& request, uint code,
                                             const QVariantMap& results) {
    // The answer comes after the call's reply, as the portal's does.
    QMetaObject::invokeMethod(
        this,
        [this, request, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"));
            response << code << results;
            bus_.send(response);
        },
        Qt::QueuedConnection);
}

QDBusObjectPath FakeGlobalShortcutsPortal::CreateSession(const QVariantMap& options,
                                                         const QDBusMessage& message) {
    const QString request = requestPath(message, options);
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    const QString session =
        QStringLiteral("%1/session/%2/%3")
            .arg(kPath, sender, options.value(QStringLiteral("session_handle_token")).toString());
    QVariantMap results;
    // A refusal records no session and leaves the results empty, but its Response is still sent.
    if (createSessionCode == 0) {
        sessions.append(session);
        auto object = std::make_unique<FakePortalSession>(*this, session);
        bus_.registerObject(session, object.get(), QDBusConnection::ExportAllSlots);
        sessionObjects_.push_back(std::move(object));
        results.insert(QStringLiteral("session_handle"), session);
    }
    respondLater(request, createSessionCode, results);
    return QDBusObjectPath(request);
}

QDBusObjectPath FakeGlobalShortcutsPortal::BindShortcuts(
    const QDBusObjectPath& session, const QList<tamrel::PortalShortcut>& shortcuts, const QString&,
    const QVariantMap& options, const QDBusMessage& message) {
    const QString request = requestPath(message, options);
    PortalShortcuts bound;
    for (const PortalShortcut& shortcut : shortcuts) {
        // Both lists grow by one entry per shortcut, so equal indexes belong together; a missing
        // trigger adds an empty string.
        preferredTriggers.append(
            shortcut.properties.value(QStringLiteral("preferred_trigger")).toString());
        boundIds.append(shortcut.id);
        QVariantMap properties;
        properties.insert(QStringLiteral("description"),
                          shortcut.properties.value(QStringLiteral("description")));
        properties.insert(QStringLiteral("trigger_description"), chosenTrigger);
        bound.append({shortcut.id, properties});
    }
    QVariantMap results;
    // For an unknown session the code stays 0 and the shortcuts entry is absent.
    if (bindCode == 0 && sessions.contains(session.path()))
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
    respondLater(request, bindCode, results);
    return QDBusObjectPath(request);
}

void FakeGlobalShortcutsPortal::activate(const QString& session, const QString& shortcutId) {
    QDBusMessage activated =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                   QStringLiteral("Activated"));
    // The argument types form the signal's signature, "osta{sv}"; a plain string as session would
    // change it.
    activated << QVariant::fromValue(QDBusObjectPath(session)) << shortcutId << quint64(1)
              << QVariantMap();
    bus_.send(activated);
}

FakePortalWithoutShortcuts::FakePortalWithoutShortcuts(QDBusConnection bus) : bus_(std::move(bus)) {
    bus_.registerObject(kPath, this, QDBusConnection::ExportAllProperties);
    bus_.registerService(kService);
}

} // namespace tamrel::test
