/*
 * Checks the queue that carries work from any thread to the main thread. Posting only queues the
 * work; it runs later, through the event loop or a direct call of runMainThreadWork, in the order
 * each thread posted it. The tests record what ran in plain variables without locks, which works
 * because the posted work touches them on the main thread alone. They also cover work that posts
 * more work, waits in a nested event loop or owns what it captured.
 */
#include "model/MainThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tamrel {
namespace {

bool onMainThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(MainThread, WorkPostedFromManyThreadsRunsOnTheMainThreadInTheOrderEachPostedIt) {
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    std::vector<std::vector<int>> ran(kThreads); // touched on the main thread only
    int total = 0;
    int elsewhere = 0;
    {
        // The threads join at the end of this block, so everything is posted before the wait below
        // starts running it.
        std::vector<std::jthread> posters;
        for (int thread = 0; thread < kThreads; ++thread)
            posters.emplace_back([&, thread] {
                // The thread and piece numbers are captured by value, since both loop variables
                // have moved on or gone by the time the work runs.
                for (int piece = 0; piece < kEach; ++piece)
                    postToMainThread([&, thread, piece] {
                        if (!onMainThread())
                            ++elsewhere;
                        ran[thread].push_back(piece);
                        ++total;
                    });
            });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return total == kThreads * kEach; })) << total;
    EXPECT_EQ(elsewhere, 0);
    // Order is promised within one thread only, so each list is checked alone: 300 entries show
    // that nothing was lost, and sorted ones that nothing overtook.
    for (const std::vector<int>& pieces : ran) {
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(kEach));
        EXPECT_TRUE(std::is_sorted(pieces.begin(), pieces.end()));
    }
}

// A pass runs what was queued before it, never inside the caller; what the work posts waits
// for the next pass.
TEST(MainThread, APassRunsWhatWasQueuedBeforeItAndLeavesWhatItPosts) {
    std::vector<std::string> log;
    postToMainThread([&log] {
        log.emplace_back("first");
        postToMainThread([&log] { log.emplace_back("posted by the first"); });
    });
    postToMainThread([&log] { log.emplace_back("second"); });
    EXPECT_TRUE(log.empty()) << "ran inside the caller";

    runMainThreadWork();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    runMainThreadWork();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "posted by the first"}));
}

// Work that runs an event loop of its own (a wait, a dialog) lets the later work run inside it,
// in order.
TEST(MainThread, WorkThatRunsAnEventLoopKeepsTheOrder) {
    std::vector<std::string> log;
    postToMainThread([&log] {
        log.emplace_back("outer starts");
        // The wait runs the event loop inside this work. It ends at three entries, its own first
        // line plus "second" and "third", so "outer ends" comes last.
        EXPECT_TRUE(QTest::qWaitFor([&log] { return log.size() == 3; }));
        log.emplace_back("outer ends");
    });
    postToMainThread([&log] { log.emplace_back("second"); });
    postToMainThread([&log] { log.emplace_back("third"); });
    ASSERT_TRUE(QTest::qWaitFor([&log] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "second", "third", "outer ends"}));
}

TEST(MainThread, WorkWithMoveOnlyCapturesRunsAndLetsGoOfWhatItHeld) {
    auto held = std::make_unique<int>(5);
    int seen = 0;
    std::weak_ptr<int> watched;
    auto shared = std::make_shared<int>(6);
    watched = shared;
    // The unique_ptr makes this lambda movable but not copyable, so the queue has to store work
    // without copying it.
    postToMainThread(
        [&seen, held = std::move(held), shared = std::move(shared)] { seen = *held + *shared; });
    runMainThreadWork();
    EXPECT_EQ(seen, 11);
    // The lambda held the last shared_ptr, so the weak one expires only if the pass destroys the
    // work after running it.
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace tamrel
