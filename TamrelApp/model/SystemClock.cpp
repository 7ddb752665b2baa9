/*
 * Reads the system clocks and suspends a coroutine until a timer fires or a stop is requested,
 * whichever comes first.
 */
#include "model/SystemClock.h"

#include "common/Cancelled.h"
#include "model/Wakeup.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tamrel {

Date SystemClock::now() const {
    return currentDate();
}

double SystemClock::uptime() const {
    return monotonicSeconds();
}

QCoro::Task<> SystemClock::sleep(double seconds, std::stop_token stop) {
    throwIfCancelled(stop);
    Wakeup wakeup;
    // Rounded up so a sleep is not cut short: 0.0012 s becomes 2 ms. The upper bound, about 23
    // days, fits an int.
    const double milliseconds = std::clamp(std::ceil(seconds * 1000.0), 0.0, 2'000'000'000.0);
    QTimer::singleShot(static_cast<int>(milliseconds), Qt::PreciseTimer,
                       QCoreApplication::instance(), [wakeup] { wakeup.wake(); });
    {
        std::stop_callback onStop(stop, [wakeup] { wakeup.wake(); });
        co_await wakeup;
    }
    // Both wake-ups resume here; a stop ends in the exception.
    throwIfCancelled(stop);
}

} // namespace tamrel
