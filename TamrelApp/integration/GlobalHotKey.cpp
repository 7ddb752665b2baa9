#include "integration/GlobalHotKey.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tamrel {

GlobalHotKey::GlobalHotKey(std::unique_ptr<HotKeyBackend> backend)
    : backend_(std::move(backend)), action_(std::make_shared<std::function<void()>>()) {}

GlobalHotKey::~GlobalHotKey() {
    returnToOff();
}

std::uint16_t GlobalHotKey::modifiersFor(const QString& choice) {
    return choice == QLatin1String("controlOptionSpace") ? kControlAlt : kControlShift;
}

void GlobalHotKey::returnToOff() {
    if (state_ == State::registered)
        backend_->unregisterKey();
    if (state_ != State::off)
        backend_->removeHandler();
    state_ = State::off;
}

bool GlobalHotKey::registerChoice(const QString& choice, std::function<void()> action) {
    returnToOff();
    if (choice == QLatin1String("disabled"))
        return true; // the stored action stays as it was
    *action_ = std::move(action);

    // A press hands the action to the event loop, so it runs after the press was handled. It
    // reads the action current at that time.
    std::weak_ptr<std::function<void()>> current = action_;
    const bool installed = backend_->installHandler([current] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [current] {
                if (auto pressed = current.lock(); pressed && *pressed)
                    (*pressed)();
            },
            Qt::QueuedConnection);
    });
    if (!installed)
        return false;
    state_ = State::handlerOnly;
    if (!backend_->registerKey(modifiersFor(choice)))
        return false;
    state_ = State::registered;
    return true;
}

} // namespace tamrel
