/*
 * Delays an action by one coroutine per schedule. schedule() stops the previous coroutine through
 * its stop token, and the new one shares a Pending with the owner until it fires or is stopped.
 */
#include "scaffold/Debounce.h"

#include "common/Cancelled.h"

namespace tamrel {

Debounce::Debounce(std::shared_ptr<Clock> clock, double seconds)
    : clock_(std::move(clock)), seconds_(seconds) {}

Debounce::~Debounce() {
    cancel();
}

void Debounce::schedule(std::function<void()> action) {
    cancel();
    pending_ = std::make_shared<Pending>(Pending{{}, std::move(action), this});
    wait(clock_, seconds_, pending_);
}

void Debounce::cancel() {
    if (!pending_)
        return;
    pending_->stop.request_stop();
    pending_.reset();
}

QCoro::Task<> Debounce::wait(std::shared_ptr<Clock> clockArgument, double seconds,
                             std::shared_ptr<Pending> pendingArgument) {
    const std::shared_ptr<Clock> clock = clockArgument;
    const std::shared_ptr<Pending> pending = pendingArgument;
    try {
        auto sleeping = clock->sleep(seconds, pending->stop.get_token());
        co_await sleeping;
    } catch (const Cancelled&) {
        co_return;
    }
    // Catches a stop that came too late to interrupt the sleep.
    if (pending->stop.stop_requested())
        co_return;
    // Still the latest schedule, so the owner is alive: a newer one or the destructor would
    // have stopped this one.
    pending->owner->pending_.reset();
    // pending_ is already empty here and the owner is not touched again, so the action may
    // schedule anew or destroy the debounce.
    const std::function<void()> action = pending->action;
    action();
}

} // namespace tamrel
