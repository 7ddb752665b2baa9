#pragma once

#include "model/Clock.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace tamrel {

// A single-shot timer that restarts on every schedule: only the last call fires, once its wait
// has passed without another. Waits on the given clock, so tests move time by hand. Main thread
// only; nothing fires once the debounce is gone.
class Debounce {
public:
    Debounce(std::shared_ptr<Clock> clock, double seconds);
    ~Debounce();
    Debounce(const Debounce&) = delete;
    Debounce& operator=(const Debounce&) = delete;

    // Fires `action` after the wait unless scheduled again or cancelled before.
    void schedule(std::function<void()> action);
    void cancel();
    bool isPending() const { return pending_ != nullptr; }

private:
    struct Pending {
        std::stop_source stop;
        std::function<void()> action;
        Debounce* owner;
    };
    static QCoro::Task<> wait(std::shared_ptr<Clock> clock, double seconds,
                              std::shared_ptr<Pending> pending);

    std::shared_ptr<Clock> clock_;
    double seconds_;
    std::shared_ptr<Pending> pending_;
};

} // namespace tamrel
