/*
 * Binds one shortcut through the desktop portal as a chain of asynchronous steps. registerKey
 * reads the interface version if it is not yet known, creates a session, then binds the shortcut
 * in it; step_ names the stage being waited for, and answer ends the chain with the outcome. The
 * session and bind calls share request, and their results come as Response signals rather than in
 * the method replies. unregisterKey may cut in at any stage: it raises generation_ so that pending
 * replies are dropped, and remembers an open session request so its session can be closed later.
 */
#include "integration/PortalHotKeyBackend.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QStringList>

namespace tamrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The X modifier masks the hot key uses, with the portal's names for them.
constexpr std::uint16_t kShift = 0x0001;
constexpr std::uint16_t kControl = 0x0004;
constexpr std::uint16_t kAlt = 0x0008;

// A dictionary from a reply, whether QtDBus already decoded it or not.
QVariantMap dictionary(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// An object path the portal sends as text or as a path.
QString pathText(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// The portal's shortcut is a structure of an id followed by its property map; writing and reading
// must keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// QtDBus can marshal these two types only after they are registered; the function-local static
// does it once, however many backends are made.
void PortalHotKeyBackend::registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

// Control with Alt, mask 0x000c, gives CTRL+ALT+space; Control with Shift, mask 0x0005, gives
// CTRL+SHIFT+space.
QString PortalHotKeyBackend::triggerFor(std::uint16_t modifiers) {
    QStringList parts;
    if (modifiers & kControl)
        parts << QStringLiteral("CTRL");
    if (modifiers & kAlt)
        parts << QStringLiteral("ALT");
    if (modifiers & kShift)
        parts << QStringLiteral("SHIFT");
    parts << QStringLiteral("space");
    return parts.join(u'+');
}

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    registerTypes();
    // The press signal is connected once, for the life of the object; bound_ and onPress_ decide
    // whether a press counts.
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusMessage)));
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    unregisterKey();
}

bool PortalHotKeyBackend::installHandler(std::function<void()> onPress) {
    if (!isAvailable())
        return false;
    onPress_ = std::move(onPress);
    return true;
}

// Leaves any binding in place; onActivated ignores presses until a handler is installed again.
void PortalHotKeyBackend::removeHandler() {
    onPress_ = nullptr;
}

void PortalHotKeyBackend::registerKey(std::uint16_t modifiers, Answer answer) {
    // Starting over drops an earlier answer without running it and closes its session.
    unregisterKey();
    modifiers_ = modifiers;
    answer_ = std::move(answer);
    if (!isAvailable())
        this->answer(Outcome::unavailable);
    else if (!versionKnown_)
        readVersion();
    else
        createSession();
}

void PortalHotKeyBackend::unregisterKey() {
    ++generation_;
    // A session still being created is closed when the portal names it.
    if (step_ == Step::session && !requestPath_.isEmpty())
        abandoned_.insert(requestPath_);
    else if (!requestPath_.isEmpty())
        unwatchRequest(requestPath_);
    requestPath_.clear();
    step_ = Step::none;
    // The answer is discarded uncalled, since the interface promises that it never runs after an
    // unregister.
    answer_ = nullptr;
    modifiers_.reset();
    bound_ = false;
    if (!session_.isEmpty())
        closeSession(std::exchange(session_, QString()));
}

void PortalHotKeyBackend::readVersion() {
    // The interface is there exactly when its version can be read.
    step_ = Step::version;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const std::uint32_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_ || step_ != Step::version)
            return;
        if (watcher->isError()) {
            missing_ = true;
            answer(Outcome::unavailable);
            return;
        }
        versionKnown_ = true;
        createSession();
    });
}

void PortalHotKeyBackend::createSession() {
    QVariantMap options;
    // Session and request tokens draw on one counter, so names do not repeat between
    // registrations: from a counter of 4, the session token is tamrel_session5 and the request
    // that carries it gets tamrel6.
    options.insert(QStringLiteral("session_handle_token"),
                   QStringLiteral("tamrel_session%1").arg(++tokens_));
    request(QStringLiteral("CreateSession"), {}, std::move(options), Step::session);
}

void PortalHotKeyBackend::bindShortcut() {
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), QStringLiteral("Show Quick Search"));
    // modifiers_ holds a value here: registerKey sets it, and unregisterKey, which resets it, also
    // ends the step that leads to this call.
    properties.insert(QStringLiteral("preferred_trigger"), triggerFor(*modifiers_));
    const PortalShortcuts shortcuts{{QString::fromLatin1(kShortcutId), properties}};
    request(
        QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()},
        {}, Step::bind);
}

void PortalHotKeyBackend::request(const QString& method, QList<QVariant> arguments,
                                  QVariantMap options, Step step) {
    // The portal names the request after the caller and the token; watching that path before
    // calling means a quick Response cannot be missed.
    const QString token = QStringLiteral("tamrel%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    // A unique bus name such as :1.42 becomes 1_42, the form the portal uses in request paths.
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    step_ = step;
    watchRequest(QStringLiteral("%1/request/%2/%3").arg(kPath, sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    arguments.append(options);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const std::uint32_t generation = generation_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation, step] {
        watcher->deleteLater();
        // The Response may overtake this reply and move step_ on, in which case the path in the
        // reply is no longer needed.
        if (generation != generation_ || step_ != step)
            return;
        const QDBusMessage reply = watcher->reply();
        // The method reply only names the request, so a good one leaves step_ as it is; the
        // Response signal moves the chain on.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            answer(Outcome::unavailable);
            return;
        }
        // Older portals may put the request elsewhere than the token says.
        const QString path = pathText(reply.arguments().constFirst());
        if (!path.isEmpty() && path != requestPath_)
            watchRequest(path);
    });
}

void PortalHotKeyBackend::watchRequest(const QString& path) {
    // requestPath_ follows one request at a time; abandoned ones stay connected outside it until
    // they respond.
    if (!requestPath_.isEmpty())
        unwatchRequest(requestPath_);
    requestPath_ = path;
    bus_.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(QDBusMessage)));
}

void PortalHotKeyBackend::unwatchRequest(const QString& path) {
    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(QDBusMessage)));
}

void PortalHotKeyBackend::onResponse(const QDBusMessage& message) {
    if (message.arguments().size() < 2)
        return;
    const uint code = message.arguments().at(0).toUInt();
    const QVariantMap results = dictionary(message.arguments().at(1));
    // Checked before the current request, because an abandoned one no longer matches requestPath_
    // and its new session would otherwise stay open.
    if (abandoned_.remove(message.path())) {
        unwatchRequest(message.path());
        if (const QString session = pathText(results.value(QStringLiteral("session_handle")));
            code == 0 && !session.isEmpty())
            closeSession(session);
        return;
    }
    if (message.path() != requestPath_ || step_ == Step::none)
        return;
    // The path is released before any answer runs, as an answer may call registerKey again and so
    // set a new path.
    unwatchRequest(requestPath_);
    requestPath_.clear();
    // 1: the user dismissed the portal's question; 2: the desktop ended the request.
    if (code != 0) {
        answer(Outcome::unavailable);
        return;
    }
    if (step_ == Step::session) {
        // Kept until unregisterKey or a failed outcome closes it; the bind call and the press
        // check both use it.
        session_ = pathText(results.value(QStringLiteral("session_handle")));
        if (session_.isEmpty())
            answer(Outcome::unavailable);
        else
            bindShortcut();
        return;
    }
    // The shortcuts the desktop bound, each with the trigger it chose.
    PortalShortcuts bound;
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    if (shortcuts.userType() == qMetaTypeId<QDBusArgument>())
        bound = qdbus_cast<PortalShortcuts>(shortcuts.value<QDBusArgument>());
    // A successful Response is not enough: unless the list holds kShortcutId, the outcome is
    // unavailable.
    for (const PortalShortcut& shortcut : bound) {
        if (shortcut.id == QLatin1String(kShortcutId)) {
            // Set before the answer runs, so that an unregisterKey called from within it is not
            // undone.
            bound_ = true;
            answer(Outcome::registered,
                   shortcut.properties.value(QStringLiteral("trigger_description")).toString());
            return;
        }
    }
    answer(Outcome::unavailable);
}

void PortalHotKeyBackend::onActivated(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!bound_ || !onPress_ || arguments.size() < 2)
        return;
    // Both the session and the id must match, so a late press from a replaced session runs
    // nothing.
    if (pathText(arguments.at(0)) == session_ &&
        arguments.at(1).toString() == QLatin1String(kShortcutId))
        onPress_();
}

// Ends the current attempt. The callback is taken out of answer_ before it runs, so it runs at
// most once and may itself start a new registration.
void PortalHotKeyBackend::answer(Outcome outcome, const QString& trigger) {
    step_ = Step::none;
    // A session is worth keeping only for a bound key; after any other outcome it is closed before
    // the caller hears of it.
    if (outcome != Outcome::registered && !session_.isEmpty())
        closeSession(std::exchange(session_, QString()));
    if (auto pending = std::exchange(answer_, nullptr))
        pending(outcome, trigger);
}

void PortalHotKeyBackend::closeSession(const QString& path) {
    // No answer is awaited: a session that is gone already is just as closed.
    bus_.send(
        QDBusMessage::createMethodCall(kService, path, kSessionInterface, QStringLiteral("Close")));
}

} // namespace tamrel

#include "moc_PortalHotKeyBackend.cpp"
