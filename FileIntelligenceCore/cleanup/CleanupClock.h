#pragma once

#include "common/Date.h"

#include <functional>

namespace tamrel {

// The two clocks the cleanup trash service reads: the wall clock, whose dates are shown and
// recorded, and a monotonic clock that no one can set back, which bounds how long a reviewed
// plan stays valid. Tests replace both.
struct CleanupClock {
    std::function<Date()> now = currentDate;
    std::function<double()> monotonic = monotonicSeconds;
};

} // namespace tamrel
