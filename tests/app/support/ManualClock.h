#pragma once

#include "model/Clock.h"
#include "model/Wakeup.h"

#include <vector>

namespace tamrel::test {

// A clock that moves only when the test says so. Sleeps end when advance() passes their end.
class ManualClock final : public Clock {
public:
    Date now() const override { return now_; }
    double uptime() const override { return uptime_; }
    QCoro::Task<> sleep(double seconds, std::stop_token stop) override;

    // Moves both clocks on and wakes every sleep whose end has come.
    void advance(double seconds);
    void setNow(Date now) { now_ = now; }

    // Ends every sleep at once, as if its time had come; for tearing a test down.
    void wakeAll();

    // Sleeps started and not yet ended by advance().
    std::size_t pendingSleeps() const { return sleepers_.size(); }

private:
    struct Sleeper {
        double end;
        Wakeup wakeup;
    };
    Date now_ = 1'700'000'000;
    double uptime_ = 1000;
    std::vector<Sleeper> sleepers_;
};

} // namespace tamrel::test
