#include "desktop/InotifyEventSource.h"

#include "common/Paths.h"
#include "desktop/FolderChangeMonitor.h"
#include "desktop/ThreadSerialQueue.h"
#include "index/FileEventPolicy.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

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
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(source.watchCount(), 3u) << "root, a and a/b only";

    touch(dir / "outside/deep/x");
    touch(dir / "root/data/inner/x");
    touch(dir / "root/a/b/seen");
    ASSERT_TRUE(collector.waitFor(dir / "root/a/b/seen"));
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

// The whole road with the real source and queue: a burst of touches gives one report, about two
// seconds after the burst; changes inside the data directory give none.
class LiveMonitor {
public:
    explicit LiveMonitor(const std::string& dataDirectory) {
        InotifyEventSource::Options options;
        options.ignored = {dataDirectory};
        source_ = std::make_shared<InotifyEventSource>(options);
        monitor_ = std::make_unique<FolderChangeMonitor>(
            std::make_shared<ThreadSerialQueue>("test-monitor"), source_, [this] {
                std::lock_guard lock(mutex_);
                ++changes_;
            });
    }
    void start(const std::string& folder) {
        monitor_->start({folder});
        waitForWatches(*source_, 1);
    }
    int changes() {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    std::shared_ptr<InotifyEventSource> source_;
    std::unique_ptr<FolderChangeMonitor> monitor_;
    std::mutex mutex_;
    int changes_ = 0;
};

TEST(LiveFolderMonitorTest, ABurstOfTouchesGivesExactlyOneChange) {
    TempDir dir;
    dir.createFolder("watched/sub/deeper");
    LiveMonitor monitor(dir / "watched/data");
    monitor.start(dir / "watched");
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 30; ++i)
        touch(dir / ("watched/sub/deeper/file" + std::to_string(i)));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(monitor.changes(), 0) << "still within the quiet time";
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(monitor.changes(), 1);
}

TEST(LiveFolderMonitorTest, ChangesInsideTheDataDirectoryGiveNone) {
    TempDir dir;
    dir.createFolder("watched/data/index");
    LiveMonitor monitor(dir / "watched/data");
    monitor.start(dir / "watched");
    std::this_thread::sleep_for(100ms);
    for (int i = 0; i < 10; ++i)
        touch(dir / ("watched/data/index/part" + std::to_string(i)));
    touch(dir / "watched/data/log");
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(monitor.changes(), 0);
}

} // namespace
} // namespace tamrel::test
