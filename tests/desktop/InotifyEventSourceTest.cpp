#include "desktop/InotifyEventSource.h"

#include "common/Paths.h"
#include "desktop/FolderChangeMonitor.h"
#include "desktop/ThreadSerialQueue.h"
#include "index/FileEventPolicy.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tamrel::test {
namespace {

using namespace std::chrono_literals;
namespace Flag = FileEventPolicy::EventFlag;

// Collects what a real inotify source delivers.
class Collector {
public:
    FolderEventSource::Watch watch(std::vector<std::string> roots) {
        FolderEventSource::Watch result;
        result.roots = std::move(roots);
        result.deliver = [this](std::vector<FolderEvent> batch) {
            std::lock_guard lock(mutex_);
            for (auto& event : batch)
                events_.push_back(std::move(event));
            changed_.notify_all();
        };
        result.descend = [](const std::string& folder) {
            return FileEventPolicy::requiresRescan(folder, Flag::itemIsDir, {"/"});
        };
        return result;
    }

    // Waits until an event for `path` arrived; false after two seconds.
    bool waitFor(const std::string& path) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 2s, [&] {
            for (const auto& event : events_)
                if (event.path == path)
                    return true;
            return false;
        });
    }

    // Waits until `count` events asked for a full rescan; false after two seconds.
    bool waitForRescans(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 2s, [&] {
            std::size_t rescans = 0;
            for (const auto& event : events_)
                rescans += (event.flags & Flag::mustScanSubDirs) != 0;
            return rescans >= count;
        });
    }

    std::vector<FolderEvent> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FolderEvent> events_;
};

void touch(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "a");
    ASSERT_NE(file, nullptr) << path;
    std::fclose(file);
}

InotifyEventSource::Options fastOptions(std::vector<std::string> ignored = {}) {
    InotifyEventSource::Options options;
    options.ignored = std::move(ignored);
    options.latencySeconds = 0.05;
    return options;
}

// Polls `holds` for up to two seconds; answers whether it held.
bool eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 200 && !holds(); ++i)
        std::this_thread::sleep_for(10ms);
    return holds();
}

// Waits until the source's reader has set up at least `count` watches.
void waitForWatches(const InotifyEventSource& source, std::size_t count) {
    ASSERT_TRUE(eventually([&] { return source.watchCount() >= count; })) << source.watchCount();
}

// Waits until the source watches exactly `count` folders.
bool waitForWatchCount(const InotifyEventSource& source, std::size_t count) {
    return eventually([&] { return source.watchCount() == count; });
}

TEST(InotifyEventSourceTest, WatchesEveryFolderBelowTheRootButNotIgnoredOrLinkedOnes) {
    TempDir dir;
    dir.createFolder("root/a/b");
    dir.createFolder("root/data/inner");
    dir.createFolder("outside/deep");
    dir.createSymlink("root/link", dir / "outside");
    dir.createFolder("root/.git/objects");
    InotifyEventSource source(fastOptions({dir / "root/data"}));
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    waitForWatches(source, 3);

    touch(dir / "outside/deep/x");
    touch(dir / "root/data/inner/x");
    touch(dir / "root/a/b/seen");
    ASSERT_TRUE(collector.waitFor(dir / "root/a/b/seen"));
    // The reader walks the whole tree before it reads its first event, so the walk is over.
    EXPECT_EQ(source.watchCount(), 3u) << "root, a and a/b only";
    for (const auto& event : collector.events())
        EXPECT_TRUE(event.path.starts_with(dir / "root/a")) << event.path;
}

TEST(InotifyEventSourceTest, ANewSubfolderIsWatchedAndAMovedOneFollowsItsNewPath) {
    TempDir dir;
    dir.createFolder("root");
    InotifyEventSource source(fastOptions());
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    waitForWatches(source, 1);

    std::filesystem::create_directories(dir / "root/new/inner");
    waitForWatches(source, 3);
    touch(dir / "root/new/inner/file.txt");
    ASSERT_TRUE(collector.waitFor(dir / "root/new/inner/file.txt"));

    std::filesystem::rename(dir / "root/new", dir / "root/renamed");
    waitForWatches(source, 3);
    touch(dir / "root/renamed/inner/after.txt");
    ASSERT_TRUE(collector.waitFor(dir / "root/renamed/inner/after.txt"));
    for (const auto& event : collector.events())
        EXPECT_NE(event.path, dir / "root/new/inner/after.txt");
}

struct FolderMove {
    const char* name;
    const char* from;
    const char* to;
    std::size_t watchesAfter;
    const char* touched; // a file created after the move, below its new place
    bool reported;
};

void PrintTo(const FolderMove& move, std::ostream* out) {
    *out << move.from << " -> " << move.to;
}

class InotifyFolderMoveTest : public testing::TestWithParam<FolderMove> {};

// A moved folder keeps (or loses, or gains) the watches of its whole subtree, so a change deep
// below its new place is reported under its new path, and nothing under its old one.
TEST_P(InotifyFolderMoveTest, WatchesFollowTheMovedSubtree) {
    const FolderMove& move = GetParam();
    TempDir dir;
    dir.createFolder("root/a/b/c");
    dir.createFolder("root/d");
    dir.createFolder("outside/m/n");
    InotifyEventSource source(fastOptions());
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    ASSERT_TRUE(waitForWatchCount(source, 5)) << "root, a, b, c and d";

    std::filesystem::rename(dir / move.from, dir / move.to);
    ASSERT_TRUE(waitForWatchCount(source, move.watchesAfter)) << source.watchCount();
    touch(dir / move.touched);
    touch(dir / "root/d/fence"); // events arrive in order: once this is in, the other is too
    ASSERT_TRUE(collector.waitFor(dir / "root/d/fence"));
    bool reported = false;
    const std::string oldPlace = paths::rootPrefix(dir / move.from);
    for (const auto& event : collector.events()) {
        reported |= event.path == dir / move.touched;
        EXPECT_FALSE(event.path.starts_with(oldPlace)) << event.path;
    }
    EXPECT_EQ(reported, move.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, InotifyFolderMoveTest,
    testing::Values(
        FolderMove{"RenamedInPlace", "root/a", "root/z", 5, "root/z/b/c/after.txt", true},
        FolderMove{"IntoASiblingFolder", "root/a", "root/d/a", 5, "root/d/a/b/c/after.txt", true},
        FolderMove{"NestedFolderUpwards", "root/a/b", "root/b", 5, "root/b/c/after.txt", true},
        FolderMove{"OutOfTheTree", "root/a", "outside/a", 2, "outside/a/b/c/after.txt", false},
        FolderMove{"InFromOutside", "outside/m", "root/m", 7, "root/m/n/after.txt", true},
        FolderMove{"ToAHiddenName", "root/a", "root/.a", 2, "root/.a/b/c/after.txt", false}),
    [](const testing::TestParamInfo<FolderMove>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(InotifyEventSourceTest, ARemovedRootAndAMissingRootAskForARescan) {
    TempDir dir;
    dir.createFolder("root");
    InotifyEventSource source(fastOptions());
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root", dir / "missing"})));
    ASSERT_TRUE(collector.waitFor(dir / "missing"));
    waitForWatches(source, 1);
    std::filesystem::remove(dir / "root");
    ASSERT_TRUE(collector.waitFor(dir / "root"));
    bool rootChanged = false;
    for (const auto& event : collector.events())
        rootChanged |= event.path == dir / "root" && (event.flags & Flag::rootChanged) != 0;
    EXPECT_TRUE(rootChanged);
}

TEST(InotifyEventSourceTest, RunningOutOfWatchesSaysSoOnceAndFallsBackToRescans) {
    TempDir dir;
    dir.createFolder("root/a/b/c");
    std::atomic<int> notices = 0;
    InotifyEventSource::Options options = fastOptions();
    options.watchLimit = 2;
    options.fallbackRescanSeconds = 0.2;
    options.onWatchLimit = [&] { ++notices; };
    InotifyEventSource source(options);
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    // One rescan for the folders left unwatched, then one every fallback period.
    ASSERT_TRUE(collector.waitForRescans(3));
    EXPECT_TRUE(source.reachedWatchLimit());
    EXPECT_EQ(source.watchCount(), 2u);
    EXPECT_EQ(notices.load(), 1);

    // A folder made later cannot be watched either, and says nothing new.
    std::filesystem::create_directories(dir / "root/a/later");
    touch(dir / "root/a/poke");
    ASSERT_TRUE(collector.waitFor(dir / "root/a/poke"));
    EXPECT_EQ(source.watchCount(), 2u);
    EXPECT_EQ(notices.load(), 1);
}

// With no inotify instance to be had (the per-user limit met), the watch is the fallback of
// running out of watches: said once, and rescans in its place.
TEST(InotifyEventSourceTest, NoInotifyInstanceSaysSoAndFallsBackToRescans) {
    TempDir dir;
    dir.createFolder("root/a");
    std::atomic<int> notices = 0;
    InotifyEventSource::Options options = fastOptions();
    options.fallbackRescanSeconds = 0.2;
    options.onWatchLimit = [&] { ++notices; };
    InotifyEventSource source(options);
    Collector collector;
    // A watch that ran and ended is started again when none is left.
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    waitForWatches(source, 2);
    source.stop();
    // The descriptor limit leaves room for the source's wake-up descriptor and none beyond it,
    // so inotify_init1 fails with EMFILE as it does at the instance limit.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool started = source.start(collector.watch({dir / "root"}));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(collector.waitForRescans(3));
    EXPECT_TRUE(source.reachedWatchLimit());
    EXPECT_EQ(source.watchCount(), 0u);
    EXPECT_EQ(notices.load(), 1);
    source.stop();
}

TEST(InotifyEventSourceTest, StopReleasesEveryWatch) {
    TempDir dir;
    dir.createFolder("root/a");
    InotifyEventSource source(fastOptions());
    Collector collector;
    ASSERT_TRUE(source.start(collector.watch({dir / "root"})));
    waitForWatches(source, 2);
    source.stop();
    EXPECT_EQ(source.watchCount(), 0u);
}

// The real source as the monitor sees it: keeps every batch it passes on, and when it passed the
// last one, so a test knows what the monitor was given before it answered.
class RecordingSource final : public FolderEventSource {
public:
    explicit RecordingSource(InotifyEventSource::Options options) : inner_(std::move(options)) {}

    bool start(Watch watch) override {
        watch.deliver = [this, deliver = std::move(watch.deliver)](std::vector<FolderEvent> batch) {
            {
                std::lock_guard lock(mutex_);
                for (const auto& event : batch)
                    paths_.push_back(event.path);
                lastBatchAt_ = std::chrono::steady_clock::now();
            }
            changed_.notify_all();
            deliver(std::move(batch));
        };
        return inner_.start(std::move(watch));
    }
    void stop() override { inner_.stop(); }

    const InotifyEventSource& inner() const { return inner_; }

    // Waits until an event for `path` was passed on; false after ten seconds.
    bool waitForPassed(const std::string& path) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] {
            return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
        });
    }
    std::vector<std::string> passed() {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::chrono::steady_clock::time_point lastBatchAt() {
        std::lock_guard lock(mutex_);
        return lastBatchAt_;
    }

private:
    InotifyEventSource inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> paths_;
    std::chrono::steady_clock::time_point lastBatchAt_;
};

// The whole road with the real source and queue: a burst of touches gives one report, a quiet
// second after the burst; changes inside the data directory give none. The source gathers events
// for a short time only, so the tests wait for the monitor's quiet second and little else.
class LiveMonitor {
public:
    explicit LiveMonitor(const std::string& dataDirectory) {
        InotifyEventSource::Options options = fastOptions({dataDirectory});
        source_ = std::make_shared<RecordingSource>(options);
        monitor_ = std::make_unique<FolderChangeMonitor>(
            std::make_shared<ThreadSerialQueue>("test-monitor"), source_, [this] {
                {
                    std::lock_guard lock(mutex_);
                    ++changes_;
                    lastChangeAt_ = std::chrono::steady_clock::now();
                }
                changed_.notify_all();
            });
    }
    // Starts watching `folder` and waits until the source watches `watches` folders.
    void start(const std::string& folder, std::size_t watches) {
        monitor_->start({folder});
        waitForWatches(source_->inner(), watches);
    }
    int changes() {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    // Waits until the monitor reported a change; false after ten seconds.
    bool waitForChange() { return waitForChanges(1); }
    // Waits until the monitor reported `count` changes; false after `limit`.
    bool waitForChanges(int count, std::chrono::duration<double> limit = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return changes_ >= count; });
    }
    std::chrono::steady_clock::time_point lastChangeAt() {
        std::lock_guard lock(mutex_);
        return lastChangeAt_;
    }
    RecordingSource& source() { return *source_; }

private:
    std::shared_ptr<RecordingSource> source_;
    std::unique_ptr<FolderChangeMonitor> monitor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int changes_ = 0;
    std::chrono::steady_clock::time_point lastChangeAt_;
};

// How long a test looks for a report that should not come, once everything that could cause one
// has reached the monitor: its quiet second and a margin.
constexpr auto kNoReportWait =
    std::chrono::duration<double>(FolderChangeMonitor::kQuietSeconds) + 250ms;

TEST(LiveFolderMonitorTest, ABurstOfTouchesGivesExactlyOneChange) {
    TempDir dir;
    dir.createFolder("watched/sub/deeper");
    LiveMonitor monitor(dir / "watched/data");
    monitor.start(dir / "watched", 3);
    for (int i = 0; i < 30; ++i)
        touch(dir / ("watched/sub/deeper/file" + std::to_string(i)));
    const auto burstEnded = std::chrono::steady_clock::now();

    ASSERT_TRUE(monitor.waitForChange());
    const auto reportedAfter = monitor.lastChangeAt() - burstEnded;
    EXPECT_GE(reportedAfter,
              std::chrono::duration<double>(FolderChangeMonitor::kQuietSeconds) - 100ms)
        << "reported within the quiet time, after "
        << std::chrono::duration<double>(reportedAfter).count() << " s";
    // Every batch reached the monitor before its report, so no second quiet time can be running.
    EXPECT_LT(monitor.source().lastBatchAt(), monitor.lastChangeAt());
    // A later touch gives the next report a quiet time after it; a second report of the burst
    // would come before that one.
    const auto fenceAt = std::chrono::steady_clock::now();
    touch(dir / "watched/sub/fence");
    ASSERT_TRUE(monitor.waitForChanges(2));
    EXPECT_GE(monitor.lastChangeAt() - fenceAt,
              std::chrono::duration<double>(FolderChangeMonitor::kQuietSeconds) - 100ms)
        << "a second report came for the burst";
    EXPECT_EQ(monitor.changes(), 2);
}

TEST(LiveFolderMonitorTest, ChangesInsideTheDataDirectoryGiveNone) {
    TempDir dir;
    dir.createFolder("watched/data/index");
    LiveMonitor monitor(dir / "watched/data");
    monitor.start(dir / "watched", 1);
    for (int i = 0; i < 10; ++i)
        touch(dir / ("watched/data/index/part" + std::to_string(i)));
    touch(dir / "watched/data/log");
    // A hidden file is passed on by the source but never reported; events arrive in order, so
    // once it is in, whatever the data directory gave is in too.
    touch(dir / "watched/.fence");
    ASSERT_TRUE(monitor.source().waitForPassed(dir / "watched/.fence"));
    for (const auto& path : monitor.source().passed())
        EXPECT_FALSE(path.starts_with(dir / "watched/data")) << path;
    // Nothing can cause a report now: wait out a quiet time for one that should not come.
    EXPECT_FALSE(monitor.waitForChanges(1, kNoReportWait));
    EXPECT_EQ(monitor.changes(), 0);
}

} // namespace
} // namespace tamrel::test
