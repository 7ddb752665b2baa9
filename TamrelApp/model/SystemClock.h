#pragma once

#include "model/Clock.h"

namespace tamrel {

// The system's clocks; sleeps are Qt timers, which run on the monotonic clock.
class SystemClock final : public Clock {
public:
    Date now() const override;
    double uptime() const override;
    QCoro::Task<> sleep(double seconds, std::stop_token stop) override;
};

} // namespace tamrel
