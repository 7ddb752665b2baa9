#include "model/WorkerThreads.h"

#include "model/ThreadPoolExecutor.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamrel {
namespace {

// Counts how many pieces of work run at once, and the most that ever did.
struct Overlap {
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void enter() {
        const int running = ++now;
        int seen = most.load();
        while (running > seen && !most.compare_exchange_weak(seen, running)) {
        }
    }
    void leave() { --now; }
};

TEST(WorkerThreads, OneThreadRunsTheWorkOneAtATimeInTheOrderPosted) {
    std::vector<int> order;
    Overlap overlap;
    {
        WorkerThreads serial({.maximum = 1, .name = "test-serial", .onStart = {}});
        for (int piece = 0; piece < 200; ++piece)
            serial.post([&order, &overlap, piece] {
                overlap.enter();
                order.push_back(piece); // unguarded: only one piece may run at a time
                std::this_thread::yield();
                overlap.leave();
            });
        serial.waitForDone();
        EXPECT_EQ(serial.threadCount(), 1u);
    }
    ASSERT_EQ(order.size(), 200u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(overlap.most.load(), 1);
}

// Work that only finishes once `maximum` pieces run together proves that many threads run it;
// more pieces than that never overlap beyond the maximum.
class WorkerThreadsMaximumTest : public testing::TestWithParam<std::size_t> {};

TEST_P(WorkerThreadsMaximumTest, RunsUpToTheMaximumAtOnceAndNoMore) {
    const std::size_t maximum = GetParam();
    WorkerThreads threads({.maximum = maximum, .name = "test-pool", .onStart = {}});
    std::barrier together(static_cast<std::ptrdiff_t>(maximum));
    Overlap overlap;
    for (std::size_t piece = 0; piece < maximum * 3; ++piece)
        threads.post([&] {
            overlap.enter();
            together.arrive_and_wait(); // never returns unless `maximum` pieces run at once
            overlap.leave();
        });
    threads.waitForDone();
    EXPECT_EQ(overlap.most.load(), static_cast<int>(maximum));
    EXPECT_EQ(threads.threadCount(), maximum);
}

INSTANTIATE_TEST_SUITE_P(Maximums, WorkerThreadsMaximumTest, testing::Values(1u, 2u, 4u));

TEST(WorkerThreads, StartsAThreadOnlyWhenWorkArrivesAndNoneIsFree) {
    WorkerThreads threads({.maximum = 4, .name = "test-lazy", .onStart = {}});
    EXPECT_EQ(threads.threadCount(), 0u);
    for (int piece = 0; piece < 20; ++piece) {
        threads.post([] {});
        threads.waitForDone(); // the one thread is free again before the next piece comes
    }
    EXPECT_EQ(threads.threadCount(), 1u);
}

// What runs when the owner goes, and waiting for work whose work posts more work.
enum class End { waitForDone, destroy };

class WorkerThreadsEndTest : public testing::TestWithParam<End> {};

TEST_P(WorkerThreadsEndTest, RunsEverythingPostedIncludingWhatTheWorkPosts) {
    std::atomic<int> ran{0};
    std::latch started(1);
    std::atomic<bool> release{false};
    // Outlives the threads, which may still run it while they go.
    std::function<void(int)> chain;
    {
        WorkerThreads threads({.maximum = 2, .name = "test-end", .onStart = {}});
        // The first piece holds a thread while the rest queue behind it, then posts three more
        // generations of work.
        chain = [&](int depth) {
            ++ran;
            if (depth > 0)
                threads.post([&chain, depth] { chain(depth - 1); });
        };
        threads.post([&] {
            started.count_down();
            while (!release.load())
                std::this_thread::yield();
            chain(3);
        });
        for (int piece = 0; piece < 10; ++piece)
            threads.post([&ran] { ++ran; });
        started.wait();
        release = true;
        if (GetParam() == End::waitForDone) {
            threads.waitForDone();
            EXPECT_EQ(ran.load(), 14);
            EXPECT_TRUE(threads.isIdle());
        }
        // Destroyed here: the queue still runs to its end before the threads are joined.
    }
    EXPECT_EQ(ran.load(), 14);
}

INSTANTIATE_TEST_SUITE_P(Ends, WorkerThreadsEndTest,
                         testing::Values(End::waitForDone, End::destroy));

TEST(WorkerThreads, WhatTheWorkHeldIsGoneOnceItCountsAsDone) {
    WorkerThreads threads({.maximum = 1, .name = "test-held", .onStart = {}});
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watched = held;
    threads.post([held = std::move(held)] {});
    threads.waitForDone();
    EXPECT_TRUE(watched.expired());
}

TEST(ThreadPoolExecutor, UtilityWorkRunsNicerThanUserInitiatedWork) {
    ThreadPoolExecutor executor;
    const int base = ::getpriority(PRIO_PROCESS, 0);
    int utility = 0;
    int userInitiated = 0;
    executor.post([&] { utility = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); },
                  BackgroundExecutor::Priority::utility);
    executor.post(
        [&] { userInitiated = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); },
        BackgroundExecutor::Priority::userInitiated);
    executor.waitForDone();
    EXPECT_EQ(userInitiated, base);
    EXPECT_EQ(utility, std::max(base, 10)); // a process may raise its nice value, never lower it
}

TEST(ThreadPoolExecutor, WaitsForWorkThatOneKindPostsToTheOther) {
    ThreadPoolExecutor executor;
    std::atomic<bool> ranLast{false};
    executor.post(
        [&] {
            executor.post(
                [&] {
                    executor.post([&] { ranLast = true; },
                                  BackgroundExecutor::Priority::userInitiated);
                },
                BackgroundExecutor::Priority::utility);
        },
        BackgroundExecutor::Priority::userInitiated);
    executor.waitForDone();
    EXPECT_TRUE(ranLast.load());
}

} // namespace
} // namespace tamrel
