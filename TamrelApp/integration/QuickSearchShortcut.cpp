#include "integration/QuickSearchShortcut.h"

#include <QtGlobal>
#include <memory>
#include <utility>

namespace tamrel {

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
    if (hotKey_.state() == GlobalHotKey::State::pending && std::exchange(registered_, false)) {
        trigger_.clear();
        emit registeredChanged();
    }
    return *inForce;
}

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
    if (alert)
        emit failed(QString::fromUtf8(kInUseText));
}

void QuickSearchShortcut::becomeUnavailable() {
    if (!std::exchange(unavailableLogged_, true))
        qInfo("%s", kUnavailableText);
    if (std::exchange(available_, false))
        emit availableChanged();
}

} // namespace tamrel

#include "moc_QuickSearchShortcut.cpp"
