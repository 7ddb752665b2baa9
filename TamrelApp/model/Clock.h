#pragma once

#include "common/Date.h"

#include <QCoroTask>
#include <stop_token>

namespace tamrel {

// The model's sense of time: the wall clock, the system uptime and monotonic sleeps. The
// application uses the system's clocks; tests move a manual clock by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // The current wall-clock date.
    virtual Date now() const = 0;

    // Seconds of system uptime; only differences mean anything.
    virtual double uptime() const = 0;

    // Completes after `seconds` on the monotonic clock. Throws `Cancelled` (and completes early)
    // when `stop` is triggered before or during the wait.
    virtual QCoro::Task<> sleep(double seconds, std::stop_token stop) = 0;
};

} // namespace tamrel
