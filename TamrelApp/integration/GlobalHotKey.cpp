/*
 * Drives a hot key backend through one registration at a time and hands each press to the event
 * loop. registerChoice first tears down what is there, then installs the press handler, then asks
 * for the key; state_ records how far that got, so returnToOff undoes just those steps. Late
 * answers are checked against a weak self pointer and a generation number before they touch the
 * object.
 */
#include "integration/GlobalHotKey.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tamrel {

GlobalHotKey::GlobalHotKey(std::unique_ptr<HotKeyBackend> backend)
    : backend_(std::move(backend)), action_(std::make_shared<std::function<void()>>()),
      self_(std::make_shared<GlobalHotKey*>(this)) {}

// The shared self pointer is cleared first, so an answer arriving during or after teardown finds
// no object.
GlobalHotKey::~GlobalHotKey() {
    *self_ = nullptr;
    returnToOff();
}

const GlobalHotKey::Choice* GlobalHotKey::choiceFor(const QString& choice) {
    for (const Choice& entry : kChoices)
        if (choice == QLatin1String(entry.value))
            return &entry;
    return nullptr;
}

std::uint16_t GlobalHotKey::modifiersFor(const QString& choice) {
    const Choice* entry = choiceFor(choice);
    return entry && entry->registers ? entry->modifiers : kChoices.front().modifiers;
}

void GlobalHotKey::returnToOff() {
    // Raised before the backend is called, so answers still on their way already count as
    // outdated.
    ++generation_;
    if (state_ == State::registered || state_ == State::pending)
        backend_->unregisterKey();
    if (state_ != State::off)
        backend_->removeHandler();
    state_ = State::off;
    trigger_.clear();
}

void GlobalHotKey::registerChoice(const QString& choice, std::function<void()> action,
                                  Settled settled) {
    returnToOff();
    if (const Choice* entry = choiceFor(choice); entry && !entry->registers) {
        settled(Result::done); // the stored action stays as it was
        return;
    }
    *action_ = std::move(action);

    // A press hands the action to the event loop, so it runs after the press was handled. It
    // reads the action current at that time.
    std::weak_ptr<std::function<void()>> current = action_;
    // The handler holds only a weak pointer to the action, so a press still queued when this
    // object is destroyed runs nothing.
    const bool installed = backend_->installHandler([current] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [current] {
                if (auto pressed = current.lock(); pressed && *pressed)
                    (*pressed)();
            },
            Qt::QueuedConnection);
    });
    // The state is still off here, so returnToOff will not try to remove a handler that never went
    // in.
    if (!installed) {
        settled(backend_->isAvailable() ? Result::refused : Result::unavailable);
        return;
    }
    // Set before registerKey, since the backend may answer within that call and an answer is
    // accepted only while pending.
    state_ = State::pending;
    const std::uint32_t generation = generation_;
    std::weak_ptr<GlobalHotKey*> self = self_;
    backend_->registerKey(
        modifiersFor(choice), [self, generation, settled = std::move(settled)](
                                  HotKeyBackend::Outcome outcome, const QString& trigger) {
            const auto alive = self.lock();
            GlobalHotKey* hotKey = alive ? *alive : nullptr;
            if (!hotKey || hotKey->generation_ != generation || hotKey->state_ != State::pending)
                return;
            switch (outcome) {
            case HotKeyBackend::Outcome::registered:
                hotKey->state_ = State::registered;
                hotKey->trigger_ = trigger;
                settled(Result::done);
                return;
            case HotKeyBackend::Outcome::refused:
                // The handler stays installed; the next returnToOff removes it without
                // unregistering a key.
                hotKey->state_ = State::handlerOnly;
                settled(Result::refused);
                return;
            case HotKeyBackend::Outcome::unavailable:
                hotKey->state_ = State::handlerOnly;
                settled(Result::unavailable);
                return;
            }
        });
}

} // namespace tamrel
