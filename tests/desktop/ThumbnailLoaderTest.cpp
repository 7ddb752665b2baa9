/*
 * Drives a thumbnail loader with renders that block until a test releases them, so that sharing,
 * queueing, cancelling and caching can be observed at known moments. The harness joins the loader
 * to a scripted renderer, a clock the test sets and a set of paths treated as missing. Requests
 * are answered through promises that the test waits on with a time limit. A test usually issues
 * its requests, waits until the renders have started, checks the loader's state and then releases
 * the paths. Renders run on other threads, so the renderer guards its records with one mutex.
 */
#include "desktop/ThumbnailLoader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tamrel::test {
namespace {

using namespace std::chrono_literals;

// A renderer whose renders wait until the test lets them end, and which counts its calls.
class ScriptedRenderer {
public:
    // Records the call before blocking, so a test can see a render that has started but not ended.
    // The three results differ: an empty optional for a stopped render, a null pointer for a
    // failed one, and a square picture otherwise.
    ThumbnailLoader::RenderResult render(const FileThumbnailKey& key, std::stop_token stop) {
        // Must be built before the lock below is taken: if stop was already requested, the
        // callback runs at once on this thread and would deadlock on a held mutex. On return the
        // lock is freed first, so a callback running elsewhere can finish while this object's
        // destructor waits for it.
        std::stop_callback wake(stop, [this] {
            // Taking the mutex keeps the wake-up from falling between the waiter's check of its
            // condition and its going to sleep, where it would be lost.
            std::lock_guard inner(mutex_);
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        ++calls_[key.path + "@" + std::to_string(key.pixels)];
        started_.push_back(key.path);
        ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_, inFlight_);
        changed_.notify_all();
        // Released paths stay released, so a path released before its render starts passes
        // straight through.
        changed_.wait(lock, [&] { return released_.contains(key.path) || stop.stop_requested(); });
        --inFlight_;
        // Stop is checked before failure and success, so a render that was both released and
        // stopped still gives nothing.
        if (stop.stop_requested())
            return std::nullopt;
        if (failing_.contains(key.path))
            return std::shared_ptr<const ThumbnailPixels>();
        auto pixels = std::make_shared<ThumbnailPixels>();
        pixels->width = key.pixels;
        pixels->height = key.pixels;
        // The cast comes first so that the product is computed as size_t rather than int.
        pixels->rgba.assign(std::size_t(key.pixels) * key.pixels * 4, 7);
        return std::shared_ptr<const ThumbnailPixels>(std::move(pixels));
    }

    // Lets current and later renders of the path end, at whatever pixel size.
    void release(const std::string& path) {
        std::lock_guard lock(mutex_);
        released_.insert(path);
        changed_.notify_all();
    }
    // Sets only the outcome. The path must still be released, or its render keeps waiting.
    void fail(const std::string& path) {
        std::lock_guard lock(mutex_);
        failing_.insert(path);
    }
    // Counts by path and size together; the default size matches that of key(). A pair that was
    // not rendered gives 0.
    int calls(const std::string& path, int pixels = 64) {
        std::lock_guard lock(mutex_);
        return calls_[path + "@" + std::to_string(pixels)];
    }
    std::vector<std::string> started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    // Counts renders begun so far, including ended ones, so a second render of the same path is
    // awaited with a count of 2. Gives false after five seconds.
    bool waitUntilStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return started_.size() >= count; });
    }
    int maxInFlight() {
        std::lock_guard lock(mutex_);
        return maxInFlight_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> calls_;
    std::vector<std::string> started_;
    std::set<std::string> released_;
    std::set<std::string> failing_;
    int inFlight_ = 0;
    int maxInFlight_ = 0;
};

// One request's answer, awaited by the test.
class Answer {
public:
    // The completion shares ownership of the promise, so it stays valid even if this object goes
    // first. It must run once: a second set_value would throw.
    ThumbnailLoader::Completion completion() {
        return [promise = promise_](SharedThumbnail value) { promise->set_value(value); };
    }
    // Looks without waiting, for tests that expect the answer to be there already.
    bool ready() { return future_.wait_for(0s) == std::future_status::ready; }
    // Call once per object, since taking the value leaves the future empty.
    SharedThumbnail get() {
        EXPECT_EQ(future_.wait_for(5s), std::future_status::ready);
        return future_.get();
    }

private:
    std::shared_ptr<std::promise<SharedThumbnail>> promise_ =
        std::make_shared<std::promise<SharedThumbnail>>();
    // Declared after the promise because members are initialised in that order and this one reads
    // it.
    std::future<SharedThumbnail> future_ = promise_->get_future();
};

// Polls `done` until it holds, for at most five seconds.
bool waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The callbacks given to the loader capture this object, so it must stay at its address while the
// loader lives. Tests change the clock and the missing paths directly through the members.
struct LoaderHarness {
    ScriptedRenderer renderer;
    double now = 1000;
    std::set<std::string> missing;
    std::unique_ptr<ThumbnailLoader> loader;

    explicit LoaderHarness(std::size_t countLimit = 400, std::size_t costLimit = 64u << 20) {
        ThumbnailLoader::Options options;
        options.countLimit = countLimit;
        options.costLimit = costLimit;
        options.uptime = [this] { return now; };
        options.isLocalFile = [this](const std::string& path) { return !missing.contains(path); };
        loader = std::make_unique<ThumbnailLoader>(
            [this](const FileThumbnailKey& key, std::stop_token stop) {
                return renderer.render(key, stop);
            },
            options);
    }
    // Frees blocked renders first, then destroys the loader while the renderer, clock and path set
    // its callbacks use still exist. It also works after a test has reset the loader itself.
    ~LoaderHarness() {
        for (const auto& path : renderer.started())
            renderer.release(path);
        loader.reset();
    }
};

// Time and size are fixed, so two keys from here are equal exactly when path and pixels are.
FileThumbnailKey key(const std::string& path, int pixels = 64) {
    return {path, 978307201.0, 5, pixels};
}

TEST(FileThumbnailKeyTest, CacheKeyCountsTheTimeFrom2001AsTheBitsOfADouble) {
    // The key's time is one second after the start of 2001, which is 978307200 in Unix time. The
    // number in the text is therefore the bit pattern of the double 1.0.
    EXPECT_EQ(key("/a").cacheKey(), "/a|4607182418800017408|5|64");
}

TEST(FileThumbnailKeyTest, PixelsAreRoundedUpAndKeptWithinOneTo640) {
    // Points times scale, rounded up and then clamped: 33.2 × 1.5 = 49.8 gives 50, 400 × 2 = 800
    // is cut to 640, and 0.2 × 2 = 0.4 gives 1.
    EXPECT_EQ(thumbnailPixels(34, 2), 68);
    EXPECT_EQ(thumbnailPixels(400, 2), 640);
    EXPECT_EQ(thumbnailPixels(0.2, 2), 1);
    EXPECT_EQ(thumbnailPixels(0, 1), 1);
    EXPECT_EQ(thumbnailPixels(33.2, 1.5), 50);
}

TEST(ThumbnailLoaderTest, EqualRequestsShareOneRenderAndTheSamePicture) {
    LoaderHarness harness;
    Answer first, second;
    harness.loader->image(key("/a"), first.completion());
    // Asked before the path is released, so the first render cannot have finished and the second
    // request has to join it.
    harness.loader->image(key("/a"), second.completion());
    ASSERT_TRUE(harness.renderer.waitUntilStarted(1));
    harness.renderer.release("/a");
    SharedThumbnail a = first.get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, second.get());
    EXPECT_EQ(harness.renderer.calls("/a"), 1);
    EXPECT_EQ(harness.loader->cachedImage(key("/a")), a);
}

TEST(ThumbnailLoaderTest, AtMostTwoRendersRunAndTheThirdWaitsItsTurn) {
    LoaderHarness harness;
    Answer a, b, c;
    harness.loader->image(key("/a"), a.completion());
    harness.loader->image(key("/b"), b.completion());
    harness.loader->image(key("/c"), c.completion());
    ASSERT_TRUE(harness.renderer.waitUntilStarted(2));
    // The two renders run on two threads, so either may start first. A third render that
    // started too early would have found both others in flight: the highest count of renders
    // in flight, checked at the end, tells.
    auto started = harness.renderer.started();
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(harness.loader->pendingCount(), 1u);
    // Ending either render should free a slot. With "/a" still blocked, the start of "/c" makes
    // two in flight again, not three.
    harness.renderer.release("/b");
    b.get();
    ASSERT_TRUE(harness.renderer.waitUntilStarted(3));
    harness.renderer.release("/a");
    harness.renderer.release("/c");
    a.get();
    c.get();
    EXPECT_EQ(harness.renderer.maxInFlight(), 2);
    // Checked without polling: the count is expected to be down by the time the last answer
    // arrives.
    EXPECT_EQ(harness.loader->runningCount(), 0);
}

TEST(ThumbnailLoaderTest, CancellingOneOfTwoRequestsLeavesTheRenderForTheOther) {
    LoaderHarness harness;
    Answer kept, dropped;
    harness.loader->image(key("/a"), kept.completion());
    auto ticket = harness.loader->image(key("/a"), dropped.completion());
    ASSERT_TRUE(harness.renderer.waitUntilStarted(1));
    harness.loader->cancel(ticket);
    // The render is still blocked here, so this answer can only come from the cancellation.
    ASSERT_TRUE(dropped.ready()) << "a cancelled request is answered at once";
    EXPECT_EQ(dropped.get(), nullptr);
    harness.renderer.release("/a");
    EXPECT_NE(kept.get(), nullptr);
    EXPECT_EQ(harness.renderer.calls("/a"), 1);
}

TEST(ThumbnailLoaderTest, CancellingTheOnlyRequestOfAQueuedKeyNeverRendersIt) {
    LoaderHarness harness;
    Answer a, b, c;
    harness.loader->image(key("/a"), a.completion());
    harness.loader->image(key("/b"), b.completion());
    auto ticket = harness.loader->image(key("/c"), c.completion());
    // Both slots are now held by blocked renders, so "/c" is still queued when it is cancelled.
    ASSERT_TRUE(harness.renderer.waitUntilStarted(2));
    harness.loader->cancel(ticket);
    EXPECT_EQ(c.get(), nullptr);
    EXPECT_EQ(harness.loader->pendingCount(), 0u);
    harness.renderer.release("/a");
    harness.renderer.release("/b");
    a.get();
    b.get();
    // Once both renders have ended and nothing waits, nothing can start any more.
    ASSERT_TRUE(waitUntil([&] { return harness.loader->runningCount() == 0; }));
    EXPECT_EQ(harness.loader->pendingCount(), 0u);
    EXPECT_EQ(harness.renderer.calls("/c"), 0);
}

TEST(ThumbnailLoaderTest, ACancelledRenderCachesNothingAndALaterRequestStartsAfresh) {
    LoaderHarness harness;
    Answer first;
    auto ticket = harness.loader->image(key("/a"), first.completion());
    ASSERT_TRUE(harness.renderer.waitUntilStarted(1));
    harness.loader->cancel(ticket);
    EXPECT_EQ(first.get(), nullptr);

    Answer second;
    // The path has not been released, so the first render can end only through its stop token. The
    // second has to start a render of its own instead of joining the cancelled one.
    harness.loader->image(key("/a"), second.completion());
    ASSERT_TRUE(harness.renderer.waitUntilStarted(2)) << "a new render once the old one ended";
    harness.renderer.release("/a");
    EXPECT_NE(second.get(), nullptr);
    EXPECT_EQ(harness.renderer.calls("/a"), 2);
}

TEST(ThumbnailLoaderTest, AFailureIsRememberedForThirtySeconds) {
    LoaderHarness harness;
    harness.renderer.fail("/bad");
    // Released ahead of the request, so the render fails without waiting.
    harness.renderer.release("/bad");
    Answer first;
    harness.loader->image(key("/bad"), first.completion());
    SharedThumbnail marker = first.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isFailure());

    // The failure was stored at 1000. At 1029.9 the same marker is still handed out with no new
    // render; at 1030 it has expired, so the limit itself no longer counts as remembered.
    harness.now += 29.9;
    Answer again;
    harness.loader->image(key("/bad"), again.completion());
    EXPECT_EQ(again.get(), marker);
    EXPECT_EQ(harness.loader->cachedImage(key("/bad")), marker);
    EXPECT_EQ(harness.renderer.calls("/bad"), 1);

    harness.now += 0.1;
    EXPECT_EQ(harness.loader->cachedImage(key("/bad")), nullptr);
    Answer later;
    harness.loader->image(key("/bad"), later.completion());
    later.get();
    EXPECT_EQ(harness.renderer.calls("/bad"), 2);
}

TEST(ThumbnailLoaderTest, AFileNoLongerAvailableLocallyIsNeitherRenderedNorKept) {
    LoaderHarness harness;
    harness.renderer.release("/a");
    Answer first;
    harness.loader->image(key("/a"), first.completion());
    ASSERT_NE(first.get(), nullptr);

    harness.missing.insert("/a");
    EXPECT_EQ(harness.loader->cachedImage(key("/a")), nullptr);
    // With the file back, a merely hidden entry would show up again. Nothing does, so the lookup
    // above must have dropped it.
    harness.missing.clear();
    EXPECT_EQ(harness.loader->cachedImage(key("/a")), nullptr) << "the entry was removed";

    // This path is not released either: a render would block, and the answer would not come in
    // time.
    harness.missing.insert("/gone");
    Answer gone;
    harness.loader->image(key("/gone"), gone.completion());
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(harness.renderer.calls("/gone"), 0);
}

TEST(ThumbnailLoaderTest, KeysThatDifferOnlyInPixelsAreRenderedSeparately) {
    LoaderHarness harness;
    harness.renderer.release("/a");
    Answer small, large;
    // The renderer makes pictures as wide as the key's pixels, so the widths below show which
    // render answered which request.
    harness.loader->image(key("/a", 34), small.completion());
    harness.loader->image(key("/a", 68), large.completion());
    EXPECT_EQ(small.get()->image->width, 34);
    EXPECT_EQ(large.get()->image->width, 68);
    EXPECT_EQ(harness.renderer.calls("/a", 34), 1);
    EXPECT_EQ(harness.renderer.calls("/a", 68), 1);
}

TEST(ThumbnailLoaderTest, TheCacheKeepsToItsCountLimit) {
    LoaderHarness harness(/*countLimit=*/2);
    for (const char* path : {"/a", "/b", "/c"}) {
        harness.renderer.release(path);
        Answer answer;
        harness.loader->image(key(path), answer.completion());
        // Waiting here before the next request fixes the order in which the entries reach the
        // cache.
        answer.get();
    }
    EXPECT_EQ(harness.loader->cachedImage(key("/a")), nullptr) << "least recently used";
    EXPECT_NE(harness.loader->cachedImage(key("/b")), nullptr);
    EXPECT_NE(harness.loader->cachedImage(key("/c")), nullptr);
}

TEST(ThumbnailLoaderTest, TheCacheKeepsToItsCostLimit) {
    // Each 64-pixel picture costs 64 × 64 × 4 = 16,384 bytes; two fit under 40,000.
    LoaderHarness harness(/*countLimit=*/400, /*costLimit=*/40'000);
    for (const char* path : {"/a", "/b"}) {
        harness.renderer.release(path);
        Answer answer;
        harness.loader->image(key(path), answer.completion());
        answer.get();
    }
    // This lookup is part of the setup: it makes "/b" the oldest in use. A third picture brings
    // the cost to 49,152 bytes, over the limit, so "/b" has to go and "/a" stays.
    EXPECT_NE(harness.loader->cachedImage(key("/a")), nullptr) << "now the most recently used";
    harness.renderer.release("/c");
    Answer answer;
    harness.loader->image(key("/c"), answer.completion());
    answer.get();
    EXPECT_NE(harness.loader->cachedImage(key("/a")), nullptr);
    EXPECT_EQ(harness.loader->cachedImage(key("/b")), nullptr);
    EXPECT_NE(harness.loader->cachedImage(key("/c")), nullptr);
}

TEST(ThumbnailLoaderTest, GoingAwayAnswersWaitingRequestsWithNothing) {
    auto harness = std::make_unique<LoaderHarness>();
    Answer rendering, queued, third;
    harness->loader->image(key("/a"), rendering.completion());
    harness->loader->image(key("/b"), queued.completion());
    harness->loader->image(key("/c"), third.completion());
    ASSERT_TRUE(harness->renderer.waitUntilStarted(2));
    // No path was released, so the two running renders can end only by being stopped, and the
    // queued request must be answered without a render.
    harness->loader.reset();
    EXPECT_EQ(rendering.get(), nullptr);
    EXPECT_EQ(queued.get(), nullptr);
    EXPECT_EQ(third.get(), nullptr);
}

} // namespace
} // namespace tamrel::test
