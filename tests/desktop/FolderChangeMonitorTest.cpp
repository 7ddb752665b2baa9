/*
 * Drives a FolderChangeMonitor with a hand-run queue and a fake event source, so no test waits for
 * real time. The harness passes folders to the monitor and drains the queue, after which the fake
 * source holds the watch it was given. Batches go in through that watch's own callback, and
 * advancing the queue's clock lets the quiet time run out. Results are read from the harness's
 * change counter and from the source's start and stop counts.
 */
#include "desktop/FolderChangeMonitor.h"

#include "desktop/ManualSerialQueue.h"
#include "index/FileEventPolicy.h"

#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

namespace Flag = FileEventPolicy::EventFlag;

// Records what the monitor asks of its source and lets the test deliver batches.
class FakeSource final : public FolderEventSource {
public:
    // A refused start is counted too but stores no watch, so a test can tell a retry from no
    // attempt.
    bool start(Watch watch) override {
        ++starts;
        if (refuse)
            return false;
        current = std::move(watch);
        running = true;
        return true;
    }
    // Leaves the stored watch in place, so its callbacks can still be examined or called after a
    // stop.
    void stop() override {
        ++stops;
        running = false;
    }
    // Needs an earlier start that succeeded, since the callback comes from the stored watch.
    void deliver(std::vector<FolderEvent> batch) { current.deliver(std::move(batch)); }

    Watch current;
    bool running = false;
    bool refuse = false;
    int starts = 0;
    int stops = 0;
};

struct MonitorHarness {
    std::shared_ptr<ManualSerialQueue> queue = std::make_shared<ManualSerialQueue>();
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    int changes = 0;
    // Built from the queue and the source, which must therefore be declared before it. The
    // callback holds this harness's address, so the harness must stay where it was built.
    std::unique_ptr<FolderChangeMonitor> monitor =
        std::make_unique<FolderChangeMonitor>(queue, source, [this] { ++changes; });

    // The monitor goes first, and the drain then runs what it left on the queue while the source
    // and the counter still exist.
    ~MonitorHarness() {
        monitor.reset();
        queue->drain();
    }

    void startWatching(std::vector<std::string> paths) {
        monitor->start(std::move(paths));
        queue->drain();
    }
    void deliver(const std::string& path, std::uint32_t flags) {
        source->deliver({{path, flags}});
        queue->drain();
    }
};

TEST(FolderChangeMonitorTest, NormalizesAndDeduplicatesTheFolders) {
    EXPECT_EQ(FolderChangeMonitor::normalizedList({"/a/", "/a", "/a/./b/.."}),
              std::vector<std::string>{"/a"});
    // The result is sorted as well as cleaned: "/a//c/" becomes "/a/c" and moves ahead of "/b".
    EXPECT_EQ(FolderChangeMonitor::normalizedList({"/b", "/a//c/", "/private/tmp/x"}),
              (std::vector<std::string>{"/a/c", "/b", "/private/tmp/x"}));
}

// "/private/tmp" is a folder of its own on Linux, not another spelling of "/tmp".
TEST(FolderChangeMonitorTest, WatchesTheConnectedFolderAsItIsSpelled) {
    MonitorHarness harness;
    harness.startWatching({"/private/tmp/x", "/private/var/y", "/private/etc/z"});
    EXPECT_EQ(harness.source->current.roots,
              (std::vector<std::string>{"/private/etc/z", "/private/tmp/x", "/private/var/y"}));
}

TEST(FolderChangeMonitorTest, TheSameFoldersInAnotherSpellingKeepTheRunningWatch) {
    MonitorHarness harness;
    harness.startWatching({"/w/one", "/w/two"});
    // Cleaned, sorted and stripped of the duplicate, this is the list already being watched, so
    // the source is not started again.
    harness.startWatching({"/w/two/", "/w/one", "/w/./one"});
    EXPECT_EQ(harness.source->starts, 1);
    EXPECT_EQ(harness.source->current.roots, (std::vector<std::string>{"/w/one", "/w/two"}));

    harness.startWatching({"/w/one"});
    EXPECT_EQ(harness.source->starts, 2);
    EXPECT_EQ(harness.source->stops, 1);
}

TEST(FolderChangeMonitorTest, AnEmptyListStopsWatching) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    harness.startWatching({});
    EXPECT_FALSE(harness.source->running);
    harness.startWatching({"/w"});
    EXPECT_EQ(harness.source->starts, 2) << "the emptied list no longer counts as watched";
}

TEST(FolderChangeMonitorTest, ASourceThatCouldNotStartIsTriedAgainWithTheSameFolders) {
    MonitorHarness harness;
    harness.source->refuse = true;
    // A failed start must not leave "/w" recorded as watched, or the second request would look
    // unchanged and be skipped.
    harness.startWatching({"/w"});
    harness.source->refuse = false;
    harness.startWatching({"/w"});
    EXPECT_EQ(harness.source->starts, 2);
    EXPECT_TRUE(harness.source->running);
}

TEST(FolderChangeMonitorTest, ABurstGivesOneReportASecondAfterItsLastEvent) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    // Events fall at 0, 0.5 and so on up to 3.0 seconds, and the clock stands at 3.5 after the
    // loop. The last event makes the report due at 4.0, so there is none at 3.99 and one at 4.01.
    for (int i = 0; i <= 6; ++i) { // every half second for three seconds
        harness.deliver("/w/file" + std::to_string(i), Flag::itemModified | Flag::itemIsFile);
        harness.queue->advance(0.5);
    }
    EXPECT_EQ(harness.changes, 0);
    harness.queue->advance(0.49);
    EXPECT_EQ(harness.changes, 0);
    harness.queue->advance(0.02);
    EXPECT_EQ(harness.changes, 1);
    harness.queue->advance(10);
    EXPECT_EQ(harness.changes, 1);
}

struct EventCase {
    const char* name;
    std::string path;
    std::uint32_t flags;
    bool reports;
};

class FolderChangeMonitorEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(FolderChangeMonitorEventTest, JudgesEachEventByThePolicy) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    harness.deliver(GetParam().path, GetParam().flags);
    // Longer than the quiet second, so a count of zero means the event was ignored and not merely
    // still waiting.
    harness.queue->advance(2);
    EXPECT_EQ(harness.changes, GetParam().reports ? 1 : 0);
}

constexpr std::uint32_t kFileChange = Flag::itemModified | Flag::itemIsFile;

// The two "/elsewhere" cases report on their flag alone, though the path is outside "/w"; an
// ordinary file change at "/other/x" does not. A .gitignore counts despite its leading dot, unlike
// the hidden folder.
INSTANTIATE_TEST_SUITE_P(
    Events, FolderChangeMonitorEventTest,
    testing::Values(EventCase{"FileBelow", "/w/a/b.txt", kFileChange, true},
                    EventCase{"HistoryDoneOnly", "/w/a.txt", Flag::historyDone, false},
                    EventCase{"RootChangedAnywhere", "/elsewhere", Flag::rootChanged, true},
                    EventCase{"KernelDropped", "/elsewhere", Flag::kernelDropped, true},
                    EventCase{"HiddenFolder", "/w/.cache/x", kFileChange, false},
                    EventCase{"ExcludedFolder", "/w/node_modules/x.js", kFileChange, false},
                    EventCase{"GitIgnoreAtRoot", "/w/.gitignore", kFileChange, true},
                    EventCase{"GitIgnoreBelow", "/w/src/.gitignore", kFileChange, true},
                    EventCase{"OutsideTheFolders", "/other/x", kFileChange, false}),
    [](const testing::TestParamInfo<EventCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(FolderChangeMonitorTest, OnePassingEventInABatchIsEnough) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    // The first event would be ignored by itself, so the report comes from the second.
    harness.source->deliver({{"/w/.git/index", kFileChange}, {"/w/notes.txt", kFileChange}});
    harness.queue->drain();
    harness.queue->advance(1.5);
    EXPECT_EQ(harness.changes, 1);
}

TEST(FolderChangeMonitorTest, StopCancelsAPendingReport) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    harness.deliver("/w/a.txt", kFileChange);
    harness.monitor->stop();
    harness.queue->drain();
    harness.queue->advance(5);
    EXPECT_EQ(harness.changes, 0);
    // The timer itself must be gone from the queue, not just its effect.
    EXPECT_EQ(harness.queue->scheduledCount(), 0u);
}

TEST(FolderChangeMonitorTest, NothingIsReportedAfterTheMonitorWentAway) {
    MonitorHarness harness;
    harness.startWatching({"/w"});
    // A copy of the callback outlives the monitor, as a source with a batch in flight would hold
    // it.
    auto deliver = harness.source->current.deliver;
    deliver({{"/w/a.txt", kFileChange}});
    harness.queue->drain();
    // Destroyed while the report for a.txt is still pending, so that report must be dropped as
    // well as the later batch.
    harness.monitor.reset();
    harness.queue->drain();
    EXPECT_FALSE(harness.source->running);
    deliver({{"/w/b.txt", kFileChange}}); // a batch already on its way
    harness.queue->advance(5);
    EXPECT_EQ(harness.changes, 0);
}

TEST(FolderChangeMonitorTest, TheSourceSkipsFoldersWhoseEventsWouldAllBeIgnored) {
    MonitorHarness harness;
    harness.startWatching({"/w", "/w/.config/app"});
    // "/w/.config" is hidden and would be skipped, but the walk has to pass through it to reach
    // the connected "/w/.config/app". Its sibling "other" leads to no connected folder and stays
    // skipped.
    const auto& descend = harness.source->current.descend;
    EXPECT_TRUE(descend("/w/src"));
    EXPECT_FALSE(descend("/w/node_modules"));
    EXPECT_FALSE(descend("/w/src/.git"));
    EXPECT_TRUE(descend("/w/.config")) << "a connected folder lies below it";
    EXPECT_TRUE(descend("/w/.config/app/sub"));
    EXPECT_FALSE(descend("/w/.config/other"));
}

} // namespace
} // namespace tamrel::test
