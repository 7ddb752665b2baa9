#pragma once

#include "integration/GlobalHotKey.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tamrel {

// The user's Quick Search hot key: registers the chosen combination and says when it could not.
// A press emits `triggered`, which the shell connects to Quick Search. The settings read
// `available` (false without X11: the hot key cannot exist there) and `registered`.
class QuickSearchShortcut final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool registered READ isRegistered NOTIFY registeredChanged)

public:
    static constexpr const char* kInUseText = "The global shortcut is already in use. Choose "
                                              "another combination in Settings. Ctrl+K still "
                                              "works in Tamrel.";

    // Where the desktop offers no system-wide keys (a Wayland session without the portal's
    // global shortcuts, say): said once in the log, and shown by the settings.
    static constexpr const char* kUnavailableText = "This desktop offers no global shortcut to "
                                                    "Tamrel. Ctrl+K opens Quick Search while "
                                                    "Tamrel's window is active.";
    Q_PROPERTY(QString unavailableText READ unavailableText CONSTANT)
    QString unavailableText() const { return QString::fromUtf8(kUnavailableText); }

    explicit QuickSearchShortcut(std::unique_ptr<HotKeyBackend> backend, QObject* parent = nullptr);

    bool isAvailable() const { return hotKey_.isAvailable(); }
    bool isRegistered() const { return hotKey_.state() == GlobalHotKey::State::registered; }
    GlobalHotKey::State state() const { return hotKey_.state(); }

    // Registers `choice` (a stored setting value). A refusal emits `failed` with the text for the
    // window's alert, but only when the choice changed or the previous registration succeeded,
    // so reopening the window does not repeat the same alert. Returns what registering gave.
    Q_INVOKABLE bool configure(const QString& choice);

signals:
    void triggered();
    void failed(const QString& message);
    void registeredChanged();

private:
    GlobalHotKey hotKey_;
    std::optional<QString> lastChoice_;
    bool lastSucceeded_ = false;
    bool unavailableLogged_ = false;
};

} // namespace tamrel
