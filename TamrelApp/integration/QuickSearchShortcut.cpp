/*
 * Registers the Quick Search key through `hotKey_` and turns its answers into signals for the
 * views. `configure` starts a registration, and `settle` takes the answer, either during that call
 * or later from the event loop. `registered_`, `trigger_` and `problem_` keep what was last
 * announced, so a signal goes out when one of them differs from the new state.
 */
#include "integration/QuickSearchShortcut.h"

#include <QQmlEngine>
#include <QtGlobal>
#include <memory>
#include <utility>

namespace tamrel {

namespace {
constexpr const char* kShortcutProperty = "tamrelQuickSearchShortcut";
} // namespace

void QuickSearchShortcut::attach(QQmlEngine& engine, QuickSearchShortcut* shortcut) {
    // The engine keeps a plain pointer and owns nothing, so the shortcut must outlive the use of
    // `of`. It is stored as QObject* because `of` reads that same type.
    engine.setProperty(kShortcutProperty, QVariant::fromValue(static_cast<QObject*>(shortcut)));
}

QuickSearchShortcut* QuickSearchShortcut::of(const QQmlEngine& engine) {
    return qobject_cast<QuickSearchShortcut*>(engine.property(kShortcutProperty).value<QObject*>());
}

QuickSearchShortcut::QuickSearchShortcut(std::unique_ptr<HotKeyBackend> backend, QObject* parent)
    : QObject(parent), hotKey_(std::move(backend)), available_(hotKey_.isAvailable()) {}

bool QuickSearchShortcut::configure(const QString& choice) {
    if (!available_)
        becomeUnavailable();
    // The answer may come at once or later, after this call returned.
    auto inForce = std::make_shared<bool>(false);
    hotKey_.registerChoice(
        choice, [this] { emit triggered(); },
        [this, choice, inForce](GlobalHotKey::Result result) {
            *inForce = result == GlobalHotKey::Result::done;
            settle(choice, result);
        });
    // While the desktop answers, the previous registration is already gone.
    if (hotKey_.state() == GlobalHotKey::State::pending)
        setProblem({});
    // `registered_` still tells what was announced before this call; the exchange reports the loss
    // once, and a second pending call stays silent.
    if (hotKey_.state() == GlobalHotKey::State::pending && std::exchange(registered_, false)) {
        trigger_.clear();
        emit registeredChanged();
    }
    return *inForce;
}

// The alert is decided before `lastChoice_` and `lastSucceeded_` are overwritten, since it
// compares with the previous answer. A choice refused twice in a row alerts the first time only;
// if it succeeded in between, the next refusal alerts again.
void QuickSearchShortcut::settle(const QString& choice, GlobalHotKey::Result result) {
    const bool succeeded = result == GlobalHotKey::Result::done;
    if (result == GlobalHotKey::Result::unavailable)
        becomeUnavailable();
    // Where the desktop offers no system-wide keys nothing is "in use": the settings say the
    // hot key is unavailable.
    const bool alert = result == GlobalHotKey::Result::refused &&
                       (!lastChoice_ || *lastChoice_ != choice || lastSucceeded_);
    lastChoice_ = choice;
    lastSucceeded_ = succeeded;
    if (registered_ != isRegistered() || trigger_ != hotKey_.trigger()) {
        registered_ = isRegistered();
        trigger_ = hotKey_.trigger();
        emit registeredChanged();
    }
    setProblem(result == GlobalHotKey::Result::refused       ? QString::fromUtf8(kInUseText)
               : result == GlobalHotKey::Result::unavailable ? QString::fromUtf8(kUnavailableText)
                                                             : QString());
    if (alert)
        emit failed(QString::fromUtf8(kInUseText));
}

void QuickSearchShortcut::setProblem(const QString& problem) {
    if (problem_ == problem)
        return;
    problem_ = problem;
    emit problemChanged();
}

// Nothing sets `available_` back to true, so the change is announced at most once, and not at all
// when the backend was unavailable from the start.
void QuickSearchShortcut::becomeUnavailable() {
    if (!std::exchange(unavailableLogged_, true))
        qInfo("%s", kUnavailableText);
    if (std::exchange(available_, false))
        emit availableChanged();
}

} // namespace tamrel

#include "moc_QuickSearchShortcut.cpp"
