/*
 * Drives a keyed background task and a debounce step by step, with an executor and a clock that
 * the test moves by hand, so that orderings which depend on thread timing come out the same on
 * each run. In the task tests start() queues the work, runFirst() runs it as a worker would, and
 * deliver() brings the answer to the main thread; settle() is used where the steps between do not
 * matter. The debounce tests advance the clock and then deliver in the same way.
 */
#include "scaffold/KeyedTask.h"

#include "scaffold/Debounce.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrel::test {
namespace {

using StringTask = KeyedTask<std::string, int>;

struct KeyedTaskTest : ::testing::Test {
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::vector<int> applied;
    // Writes into the fixture's own vector, so a test sees which results were applied and in what
    // order.
    StringTask::Apply record = [this](int value) { applied.push_back(value); };
};

TEST_F(KeyedTaskTest, AppliesTheResultOnTheMainThreadOnceDelivered) {
    StringTask task(executor);
    task.start(
        "a", [](std::stop_token) { return 1; }, record);
    EXPECT_TRUE(task.isRunning());
    executor->runFirst();
    EXPECT_TRUE(applied.empty()); // not inside the worker
    deliver();
    EXPECT_EQ(applied, std::vector<int>{1});
    EXPECT_FALSE(task.isRunning());
}

TEST_F(KeyedTaskTest, ANewKeyStopsThePreviousRunAndOnlyTheLatestIsApplied) {
    StringTask task(executor);
    std::stop_token firstToken;
    task.start(
        "a",
        [&](std::stop_token stop) {
            // Keeps the token beyond the run, so that the test can ask it afterwards whether a
            // stop was requested.
            firstToken = stop;
            return 1;
        },
        record);
    task.start(
        "b", [](std::stop_token) { return 2; }, record);
    // The first run finishes after the second started, as a slow worker would.
    executor->runFirst();
    // The stopped work still ran and returned 1: a stop token only asks, so the task itself has to
    // drop the late answer.
    EXPECT_TRUE(firstToken.stop_requested());
    executor->runFirst();
    deliver();
    EXPECT_EQ(applied, std::vector<int>{2});
    EXPECT_EQ(task.key(), "b");
}

TEST_F(KeyedTaskTest, TheSameKeyKeepsTheRunningRun) {
    StringTask task(executor);
    EXPECT_TRUE(task.start(
        "a", [](std::stop_token) { return 1; }, record));
    // The second call is refused and its work is never queued, which is why the result below is 1
    // and not 2.
    EXPECT_FALSE(task.start(
        "a", [](std::stop_token) { return 2; }, record));
    settle(*executor);
    EXPECT_EQ(applied, std::vector<int>{1});
    // Once done, the same key runs again (the data behind it may have changed).
    EXPECT_TRUE(task.start(
        "a", [](std::stop_token) { return 3; }, record));
    settle(*executor);
    EXPECT_EQ(applied, (std::vector<int>{1, 3}));
}

TEST_F(KeyedTaskTest, NothingIsAppliedAfterCancelOrOnceTheOwnerIsGone) {
    {
        StringTask task(executor);
        task.start(
            "a", [](std::stop_token) { return 1; }, record);
        task.cancel();
        EXPECT_FALSE(task.isRunning());
        settle(*executor);
    }
    {
        auto task = std::make_unique<StringTask>(executor);
        task->start(
            "b", [](std::stop_token) { return 2; }, record);
        executor->runFirst(); // finished, its answer queued
        // The answer 2 already waits for the main thread here, so dropping the worker's run would
        // not be enough: the delivery must also notice that its task is gone.
        task.reset();
        deliver();
    }
    {
        auto task = std::make_unique<StringTask>(executor);
        task->start(
            "c", [](std::stop_token) { return 3; }, record);
        task.reset(); // gone before the worker ran
        settle(*executor);
    }
    EXPECT_TRUE(applied.empty());
}

TEST_F(KeyedTaskTest, ReportsFailuresButEndsCancelledRunsQuietly) {
    StringTask task(executor);
    std::vector<std::string> failures;
    // Rethrowing is the only way to read the message out of an exception_ptr.
    auto fail = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& thrown) {
            failures.emplace_back(thrown.what());
        }
    };
    task.start(
        "a", [](std::stop_token) -> int { throw std::runtime_error("disk gone"); }, record, fail);
    settle(*executor);
    task.start(
        "b", [](std::stop_token) -> int { throw Cancelled(); }, record, fail);
    settle(*executor);
    // Both runs threw, but the one that ended with Cancelled reached neither `fail` nor `record`.
    EXPECT_EQ(failures, std::vector<std::string>{"disk gone"});
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(task.isRunning());
}

struct DebounceTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::string> fired;
    // Runs while `fired` and the clock still exist, so a callback delivered this late has a live
    // vector to write to.
    void TearDown() override {
        clock->wakeAll();
        deliver();
    }
};

// A new schedule replaces the pending one and starts the wait again. "first" would be due at 0.2,
// but "second" arrives at 0.15 and moves the due time to 0.35: nothing has fired at 0.30, and only
// "second" has at 0.40.
TEST_F(DebounceTest, FiresOnlyTheLastScheduleOnceItsWaitHasPassed) {
    Debounce debounce(clock, 0.2);
    debounce.schedule([&] { fired.push_back("first"); });
    clock->advance(0.15);
    deliver();
    debounce.schedule([&] { fired.push_back("second"); });
    clock->advance(0.15);
    deliver();
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(debounce.isPending());
    clock->advance(0.1);
    deliver();
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
    EXPECT_FALSE(debounce.isPending());
}

TEST_F(DebounceTest, NeverFiresAfterCancelOrOnceGone) {
    auto debounce = std::make_unique<Debounce>(clock, 0.2);
    debounce->schedule([&] { fired.push_back("cancelled"); });
    debounce->cancel();
    clock->advance(1);
    deliver();
    // Scheduling after a cancel starts a fresh wait, so this part tests destruction and not the
    // earlier cancel.
    debounce->schedule([&] { fired.push_back("gone"); });
    debounce.reset();
    clock->advance(1);
    deliver();
    EXPECT_TRUE(fired.empty());
}

} // namespace
} // namespace tamrel::test
