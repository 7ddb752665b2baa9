#pragma once

#include "integration/HotKeyBackend.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

class QDBusArgument;
class QDBusMessage;

namespace tamrel {

// One shortcut as the desktop portal's GlobalShortcuts interface passes it: an identifier and
// a dictionary (description, preferred_trigger; trigger_description in answers).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// The hot key on a Wayland session: the desktop portal's GlobalShortcuts interface, where the
// desktop offers it. A registration reads the interface's version (its absence means the desktop
// offers no global shortcuts), creates a session and binds the one Quick Search shortcut with
// the combination as its preferred trigger; the portal answers each step through a Request's
// Response signal. The desktop may bind another key than the one asked for: the answer carries
// the trigger it reports. Each registration has a session of its own, closed when the key is
// unregistered. Main thread only.
class PortalHotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT

public:
    static constexpr const char* kShortcutId = "quick-search";

    explicit PortalHotKeyBackend(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);
    ~PortalHotKeyBackend() override;

    // Registers the D-Bus types the interface uses; idempotent.
    static void registerTypes();

    // The portal's text for a combination of X modifier masks with Space ("CTRL+SHIFT+space").
    static QString triggerFor(std::uint16_t modifiers);

    bool isAvailable() const override { return !missing_ && bus_.isConnected(); }
    bool installHandler(std::function<void()> onPress) override;
    void removeHandler() override;
    void registerKey(std::uint16_t modifiers, Answer answer) override;
    void unregisterKey() override;

private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);

private:
    enum class Step { none, version, session, bind };

    void readVersion();
    void createSession();
    void bindShortcut();
    // Calls `method` with a fresh request token in `options`; the Response goes to `onResponse`.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options, Step step);
    void watchRequest(const QString& path);
    void unwatchRequest(const QString& path);
    void answer(Outcome outcome, const QString& trigger = {});
    void closeSession(const QString& path);

    QDBusConnection bus_;
    bool missing_ = false;
    bool versionKnown_ = false;
    std::function<void()> onPress_;
    std::optional<std::uint16_t> modifiers_;
    Answer answer_;
    Step step_ = Step::none;
    QString requestPath_;
    QSet<QString> abandoned_; // session requests of replaced registrations
    QString session_;
    bool bound_ = false;
    std::uint32_t tokens_ = 0;
    // Tells a reply to the current registration from one to an unregistered one.
    std::uint32_t generation_ = 0;
};

} // namespace tamrel

Q_DECLARE_METATYPE(tamrel::PortalShortcut)
