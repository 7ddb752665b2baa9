#include "model/FinishMainThreadWork.h"

#include "common/Cancelled.h"
#include "model/Background.h"
#include "model/SystemClock.h"
#include "model/ThreadPoolExecutor.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <stop_token>

namespace tamrel {
namespace {

// Each waits the way the model's tasks do, holding `held` (standing for an open index) until it
// ends.
QCoro::Task<> sleepHolding([[maybe_unused]] std::shared_ptr<int> held, std::shared_ptr<Clock> clock,
                           std::stop_token stop) {
    try {
        auto sleeping = clock->sleep(3600, stop);
        co_await sleeping;
    } catch (const Cancelled&) {
        co_return;
    }
}

QCoro::Task<> backgroundHolding([[maybe_unused]] std::shared_ptr<int> held,
                                BackgroundExecutor& executor, std::latch& release) {
    auto working = onBackground(executor, BackgroundExecutor::Priority::utility,
                                [&release] { release.wait(); });
    co_await working;
}

// Tamrel closed while tasks waited: the event loop has returned, the tasks were cancelled and
// their workers joined. Each task still ends and lets go of what it holds.
TEST(FinishMainThreadWork, TasksCancelledAsTamrelClosesEndAndLetGo) {
    std::weak_ptr<int> sleeper;
    std::weak_ptr<int> worker;
    {
        std::stop_source stop;
        auto held = std::make_shared<int>(1);
        sleeper = held;
        sleepHolding(std::move(held), std::make_shared<SystemClock>(), stop.get_token());
        stop.request_stop();
    }
    {
        ThreadPoolExecutor executor;
        std::latch release(1);
        auto held = std::make_shared<int>(2);
        worker = held;
        backgroundHolding(std::move(held), executor, release);
        release.count_down();
        executor.waitForDone();
    }
    ASSERT_FALSE(sleeper.expired()) << "nothing ran the queue yet";
    ASSERT_FALSE(worker.expired()) << "nothing ran the queue yet";

    finishMainThreadWork();

    EXPECT_TRUE(sleeper.expired()) << "the cancelled wait still holds what it kept";
    EXPECT_TRUE(worker.expired()) << "the finished background work still holds what it kept";
}

} // namespace
} // namespace tamrel
