#pragma once

#include "integration/GlobalHotKey.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QQmlEngine;

namespace tamrel {

// The user's Quick Search hot key: registers the chosen combination and says when it could not.
// A press emits `triggered`, which the shell connects to Quick Search. The settings read
// `available` (false where the desktop offers no system-wide keys; it may turn false when the
// desktop answers a registration), `registered`, and `trigger` (the key the desktop reports when
// it chose another than the one asked for).
class QuickSearchShortcut final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool registered READ isRegistered NOTIFY registeredChanged)
    Q_PROPERTY(QString trigger READ trigger NOTIFY registeredChanged)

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
    // Why the chosen hot key is not in force, for the settings: the in-use or the unavailable
    // text; empty while it is registered, disabled or still waiting for the desktop.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    QString problem() const { return problem_; }

    explicit QuickSearchShortcut(std::unique_ptr<HotKeyBackend> backend, QObject* parent = nullptr);

    bool isAvailable() const { return available_; }
    bool isRegistered() const { return hotKey_.state() == GlobalHotKey::State::registered; }
    QString trigger() const { return hotKey_.trigger(); }
    GlobalHotKey::State state() const { return hotKey_.state(); }

    // Registers `choice` (a stored setting value). A refusal emits `failed` with the text for the
    // window's alert, but only when the choice changed or the previous registration succeeded,
    // so reopening the window does not repeat the same alert. An unavailable hot key is said
    // once in the log and turns `available` false. Returns whether the choice is in force when
    // the call returns: false also while the desktop has not answered yet.
    Q_INVOKABLE bool configure(const QString& choice);

    // The hot key that the views of `engine` show and configure; none in views without one.
    static void attach(QQmlEngine& engine, QuickSearchShortcut* shortcut);
    static QuickSearchShortcut* of(const QQmlEngine& engine);

signals:
    void triggered();
    void failed(const QString& message);
    void registeredChanged();
    void availableChanged();
    void problemChanged();

private:
    void settle(const QString& choice, GlobalHotKey::Result result);
    void becomeUnavailable();
    void setProblem(const QString& problem);

    GlobalHotKey hotKey_;
    bool available_;
    bool registered_ = false;
    QString trigger_;
    std::optional<QString> lastChoice_;
    bool lastSucceeded_ = false;
    bool unavailableLogged_ = false;
    QString problem_;
};

} // namespace tamrel
