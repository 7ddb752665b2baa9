/*
 * Ends sleeps by the test's hand instead of real time: each waits on a Wakeup that advance,
 * wakeAll or a stop request fires.
 */
#include "support/ManualClock.h"

#include "common/Cancelled.h"

#include <algorithm>

namespace tamrel::test {

QCoro::Task<> ManualClock::sleep(double seconds, std::stop_token stop) {
    throwIfCancelled(stop);
    Wakeup wakeup;
    if (seconds <= 0)
        wakeup.wake(); // due at once: ends on the next delivery, as a zero timer would
    else
        sleepers_.push_back({uptime_ + seconds, wakeup});
    {
        std::stop_callback onStop(stop, [wakeup] { wakeup.wake(); });
        co_await wakeup;
    }
    // A stop wakes the sleep just as its due time does; this check tells them apart.
    throwIfCancelled(stop);
}

void ManualClock::advance(double seconds) {
    now_ += seconds;
    uptime_ += seconds;
    // The end is inclusive: at uptime 1000 a sleep of 5 ends at 1005, so advance(5) wakes it and
    // advance(4) does not.
    std::erase_if(sleepers_, [&](const Sleeper& sleeper) {
        if (sleeper.end > uptime_)
            return false;
        sleeper.wakeup.wake();
        return true;
    });
}

void ManualClock::wakeAll() {
    for (const auto& sleeper : sleepers_)
        sleeper.wakeup.wake();
    sleepers_.clear();
}

} // namespace tamrel::test
