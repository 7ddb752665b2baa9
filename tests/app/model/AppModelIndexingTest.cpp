#include "common/Cancelled.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "index/IntelligenceError.h"
#include "platform/MountProbe.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/ScriptedScan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::record;
using test::ScriptedScan;

// Writes `count` records of `root` into the store and reports progress as the indexer does:
// after the first and every tenth record, then "Finished".
ScanReport indexRecords(const std::string& root, IndexStore& store, const ScanProgress& progress,
                        int count) {
    for (int i = 1; i <= count; ++i) {
        store.upsert(record(root, "f" + std::to_string(i) + ".txt"));
        if (i == 1 || i % 10 == 0)
            progress(i, "f" + std::to_string(i) + ".txt");
    }
    progress(count, "Finished");
    return ScanReport{count, 0, {}};
}

TEST(AppModelIndexing, ARunScansEachFolderAndWritesTheClosingLines) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A", "B"});
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) {
        return indexRecords(root, store, progress, root == roots[0] ? 120 : 35);
    };
    auto& model = h.open();
    int accessTold = 0;
    int filesTold = 0;
    model.onLibraryAccessChanged = [&](const std::vector<FolderGrant>&) { ++accessTold; };
    model.onLibraryFilesChanged = [&] { ++filesTold; };
    model.folders()->rescan();
    EXPECT_TRUE(model.folders()->isIndexing());
    EXPECT_EQ(model.folders()->connectionMessage(), "Scanning A\u2026");
    h.settle();
    EXPECT_EQ(script->roots(), roots);
    EXPECT_FALSE(model.folders()->isIndexing());
    EXPECT_EQ(model.folders()->indexedCount(), 155);
    EXPECT_EQ(model.files()->size(), 155u);
    EXPECT_EQ(model.statusMessage(), "155 files indexed locally");
    EXPECT_EQ(model.folders()->connectionMessage(), "Connected folders are up to date.");
    EXPECT_FALSE(model.folders()->activeScanRootPath());
    EXPECT_EQ(accessTold, 1);
    EXPECT_EQ(filesTold, 1);
}

// A run over many folders that are all there leaves the folder list, and the sidebar drawn from it,
// alone; only a folder whose state changed changes it.
TEST(AppModelIndexing, ARunChangesTheFolderListOnlyWhereAFolderChanged) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("F" + std::to_string(i));
    const auto roots = h.connect(names);
    auto& model = h.open();
    h.settle();
    int listChanges = 0;
    QObject::connect(model.folders(), &AppFolders::rootsChanged, [&] { ++listChanges; });
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(script->roots(), roots);
    EXPECT_EQ(listChanges, 0);

    std::filesystem::remove_all(roots[7]);
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(listChanges, 1);
    EXPECT_FALSE(model.folders()->roots()[7].available);
}

// A run in which many folders change publishes the folder list (which the sidebar redraws
// whole) once per half second of the clock, not once per folder, and still ends with every
// folder's state right; the folder being scanned shows at the same pace.
TEST(AppModelIndexing, ManyChangedFoldersArePublishedOncePerBatch) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("F" + std::to_string(i));
    const auto roots = h.connect(names);
    auto& model = h.open();
    h.settle();
    int listChanges = 0;
    int shownFolders = 0;
    QObject::connect(model.folders(), &AppFolders::rootsChanged, [&] { ++listChanges; });
    QObject::connect(model.folders(), &AppFolders::activeScanRootPathChanged,
                     [&] { ++shownFolders; });
    for (std::size_t i = 0; i < roots.size(); i += 2)
        std::filesystem::remove_all(roots[i]);
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(shownFolders, 2); // the first folder, then none at the end
    ASSERT_EQ(model.folders()->roots().size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(model.folders()->roots()[i].available, i % 2 == 1) << roots[i];
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"][0]["available"], false);
    EXPECT_EQ(model.folders()->scanIssues().size(), 30u);

    // Folders that take their time each show while they are scanned, at the latest with their
    // first progress report.
    std::vector<std::string> shown;
    script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                       std::stop_token) {
        h.clock->advance(1);
        progress(1, "a.txt");
        test::deliver();
        shown.push_back(model.folders()->activeScanRootPath().value_or("").toStdString());
        progress(1, "Finished");
        return ScanReport{1, 0, {}};
    };
    model.folders()->rescan();
    h.settle();
    std::vector<std::string> present;
    for (std::size_t i = 1; i < roots.size(); i += 2)
        present.push_back(roots[i]);
    EXPECT_EQ(shown, present);
}

TEST(AppModelIndexing, NoFoldersOnlyRefreshes) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    auto& model = h.open();
    model.folders()->rescan();
    h.settle();
    EXPECT_TRUE(script->calls.empty());
    EXPECT_EQ(model.statusMessage(), "0 files indexed locally");
    EXPECT_EQ(model.folders()->connectionMessage(), "Connected folders are up to date.");
}

TEST(AppModelIndexing, ReconnectedFolderIsScannedFirst) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A", "B", "C"});
    auto& model = h.open();
    model.folders()->presentFolderPicker(std::nullopt, false);
    h.picker->completion(std::vector<std::string>{roots[2]});
    h.settle();
    EXPECT_EQ(script->roots(), (std::vector<std::string>{roots[2], roots[0], roots[1]}));
    ASSERT_EQ(model.folders()->roots().size(), 3u);
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(script->roots().size(), 6u);
    EXPECT_EQ(script->roots()[3], roots[0]); // the preference was used once
}

TEST(AppModelIndexing, ProblemsBecomeIssuesAndTheRunGoesOn) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"Gone", "Broken", "Fine"});
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) -> ScanReport {
        if (root == roots[1])
            throw IntelligenceError::inaccessible(root);
        ScanReport report = indexRecords(root, store, progress, 2);
        report.errors.push_back("One file could not be read.");
        return report;
    };
    auto& model = h.open();
    h.store().upsert(record(roots[0], "old.txt"));
    std::filesystem::remove(roots[0]);
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(model.folders()->scanIssues(),
              (std::vector<std::string>{
                  "Unavailable folder: " + roots[0] + ". Previous index retained.",
                  "Broken: Folder is unavailable: " + roots[1], "One file could not be read."}));
    EXPECT_FALSE(model.folders()->roots()[0].available);
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"][0]["available"], false);
    EXPECT_EQ(model.files()->size(), 3u); // the unavailable folder's record stays
    EXPECT_EQ(model.statusMessage(), "3 files indexed locally \u00b7 3 scan issues");
    // The folder that is gone is named, not hidden behind files that could not be read.
    EXPECT_EQ(model.folders()->connectionMessage(),
              QString::fromStdString("Unavailable folder: " + roots[0] +
                                     ". Previous index retained. Some files could not be read."));
}

// The connection line after a run says what went wrong: files that could not be read, folders that
// are gone (their rows kept), or a full disk, which stops the run at once.
TEST(AppModelIndexing, TheConnectionLineSaysWhatWentWrong) {
    struct Case {
        const char* name;
        std::vector<std::string> gone;       // folders deleted before the run
        std::vector<std::string> unreadable; // folders whose scan reports a line
        std::vector<std::string> full;       // folders whose scan meets a full disk
        std::vector<std::string> scanned;
        std::string line; // with {A}, {B}, {C} for the folders' paths
        std::vector<std::string> issues;
        std::vector<std::string> absent = {}; // folders whose scan finds their disk absent
    };
    const std::string unread = "One file could not be read.";
    const std::string disk = IntelligenceError::kDiskFullSentence;
    const std::vector<Case> cases = {
        {"files unread",
         {},
         {"B"},
         {},
         {"A", "B", "C"},
         "Connected \u00b7 some files could not be read.",
         {unread}},
        {"one folder gone",
         {"A"},
         {},
         {},
         {"B", "C"},
         "Unavailable folder: {A}. Previous index retained.",
         {"Unavailable folder: {A}. Previous index retained."}},
        {"two folders gone",
         {"A", "C"},
         {},
         {},
         {"B"},
         "Unavailable folder: {A}. Previous index retained. 1 more folders are unavailable.",
         {"Unavailable folder: {A}. Previous index retained.",
          "Unavailable folder: {C}. Previous index retained."}},
        {"full disk", {}, {}, {"A"}, {"A"}, disk, {disk}},
        {"full disk after a gone folder",
         {"A"},
         {},
         {"B"},
         {"B"},
         disk,
         {"Unavailable folder: {A}. Previous index retained.", disk}},
        {"a folder gone and another one's disk absent",
         {"A"},
         {"C"},
         {},
         {"B", "C"},
         "Unavailable folder: {A}. Previous index retained. 1 more folders are unavailable. Some "
         "files could not be read.",
         {"Unavailable folder: {A}. Previous index retained.", unread,
          "Unavailable folder: {C}. Previous index retained."},
         {"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        auto script = ScriptedScan::install(h);
        const auto roots = h.connect({"A", "B", "C"});
        const auto pathOf = [&](const std::string& name) { return roots[name[0] - 'A']; };
        const auto fill = [&](std::string text) {
            for (const char* name : {"A", "B", "C"})
                for (std::size_t at = text.find(std::string("{") + name + "}");
                     at != std::string::npos; at = text.find(std::string("{") + name + "}"))
                    text.replace(at, 3, pathOf(name));
            return text;
        };
        script->body = [&](const std::string& root, IndexStore&, const ScanProgress& progress,
                           std::stop_token) {
            ScanReport report;
            for (const auto& name : c.full)
                if (root == pathOf(name))
                    throw IntelligenceError::diskFull("database or disk is full");
            for (const auto& name : c.unreadable)
                if (root == pathOf(name))
                    report.errors.push_back(unread);
            for (const auto& name : c.absent)
                report.diskAbsent = report.diskAbsent || root == pathOf(name);
            progress(0, "Finished");
            return report;
        };
        auto& model = h.open();
        h.settle();
        for (const auto& name : c.gone)
            std::filesystem::remove_all(pathOf(name));
        model.folders()->rescan();
        h.settle();
        std::vector<std::string> scanned;
        for (const auto& name : c.scanned)
            scanned.push_back(pathOf(name));
        EXPECT_EQ(script->roots(), scanned);
        EXPECT_EQ(model.folders()->connectionMessage(), QString::fromStdString(fill(c.line)));
        std::vector<std::string> issues;
        for (const auto& issue : c.issues)
            issues.push_back(fill(issue));
        EXPECT_EQ(model.folders()->scanIssues(), issues);
        for (const auto& name : c.absent)
            EXPECT_FALSE(model.folders()->roots()[name[0] - 'A'].available) << name;
    }
}

TEST(AppModelIndexing, ProgressIsPublishedAtMostEveryHalfSecond) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    std::vector<std::pair<qint64, QString>> seen;
    script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                       std::stop_token) {
        // (seconds since the previous report, count, name)
        const std::vector<std::tuple<double, int, std::string>> reports = {
            {0, 1, "a.txt"},      {0.25, 10, "b.txt"}, {0.125, 20, "c.txt"},
            {0.125, 30, "d.txt"}, {0.25, 40, "e.txt"}, {0, 41, "Finished"}};
        for (const auto& [seconds, count, name] : reports) {
            h.clock->advance(seconds);
            progress(count, name);
            test::deliver();
            seen.emplace_back(h.model->folders()->indexedCount(), h.model->statusMessage());
        }
        return ScanReport{41, 0, {}};
    };
    auto& model = h.open();
    model.folders()->rescan();
    h.settle();
    const std::vector<std::pair<qint64, QString>> expected = {
        {1, "Indexing \u00b7 a.txt"},  {1, "Indexing \u00b7 a.txt"},
        {1, "Indexing \u00b7 a.txt"},  {30, "Indexing \u00b7 d.txt"},
        {30, "Indexing \u00b7 d.txt"}, {41, "Indexing \u00b7 Finished"}};
    EXPECT_EQ(seen, expected);
}

TEST(AppModelIndexing, ReportsWaitingTogetherAreCoalescedToTheLatest) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    std::vector<QString> statuses;
    QObject::connect(&h.open(), &AppModel::statusMessageChanged,
                     [&] { statuses.push_back(h.model->statusMessage()); });
    script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                       std::stop_token) {
        for (int i = 1; i <= 30; ++i)
            progress(i, "f" + std::to_string(i)); // the main thread takes none of them yet
        h.clock->advance(1);
        progress(31, "Finished");
        return ScanReport{31, 0, {}};
    };
    h.model->folders()->rescan();
    h.settle();
    ASSERT_GE(statuses.size(), 1u);
    EXPECT_EQ(statuses.front(), "Indexing \u00b7 Finished");
    EXPECT_EQ(h.model->statusMessage(), "0 files indexed locally");
}

TEST(AppModelIndexing, TheLiveLibraryIsReadAtMostEveryThreeSeconds) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A"});
    std::vector<std::size_t> published;
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) {
        const std::vector<double> gaps = {0, 1, 1.5, 0.5, 2.5};
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            h.clock->advance(gaps[i]);
            store.upsert(record(root, "f" + std::to_string(i) + ".txt"));
            progress(static_cast<std::int64_t>(i + 1), "f" + std::to_string(i) + ".txt");
            h.settle(); // the main thread answers while the walk goes on
            published.push_back(h.model->files()->size());
        }
        progress(5, "Finished");
        return ScanReport{5, 0, {}};
    };
    auto& model = h.open();
    model.folders()->rescan();
    h.settle();
    // Read at 0 s and at 3 s; the reports in between leave the library as it was.
    EXPECT_EQ(published, (std::vector<std::size_t>{1, 1, 1, 4, 4}));
    EXPECT_EQ(model.files()->size(), 5u);
}

TEST(AppModelIndexing, RescanDuringARunRunsOnceMoreAfterIt) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    auto& model = h.open();
    script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                       std::stop_token) {
        if (script->calls.size() == 1) {
            h.model->folders()->rescan();
            h.model->folders()->rescan();
        }
        progress(0, "Finished");
        return ScanReport{0, 0, {"issue of run " + std::to_string(script->calls.size())}};
    };
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(script->calls.size(), 2u);
    EXPECT_EQ(model.folders()->scanIssues(), std::vector<std::string>{"issue of run 2"});
}

TEST(AppModelIndexing, RescanIsRefusedWhileAWindowIsOpenAndEndsAPause) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    auto& model = h.open();
    AppModelTestAccess::maintenanceCount(model) = 1;
    model.folders()->rescan();
    h.settle();
    EXPECT_TRUE(script->calls.empty());
    EXPECT_FALSE(model.folders()->isIndexing());
    AppModelTestAccess::maintenanceCount(model) = 0;

    model.folders()->pauseIndexing();
    EXPECT_EQ(model.statusMessage(), "Pausing indexing\u2026");
    model.folders()->rescan();
    EXPECT_FALSE(model.folders()->isPaused());
    h.settle();
    EXPECT_EQ(script->calls.size(), 1u);
}

TEST(AppModelIndexing, PausingDuringARunEndsItWithThePausedLines) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A", "B"});
    auto& model = h.open();
    script->body = [&](const std::string&, IndexStore&, const ScanProgress&,
                       std::stop_token stop) -> ScanReport {
        h.model->folders()->pauseIndexing();
        throwIfCancelled(stop);
        return {};
    };
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(script->calls.size(), 1u); // the second folder is never reached
    EXPECT_TRUE(model.folders()->isPaused());
    EXPECT_FALSE(model.folders()->isIndexing());
    EXPECT_TRUE(model.folders()->scanIssues().empty());
    EXPECT_EQ(model.statusMessage(), "Indexing paused \u00b7 existing results remain searchable");
    EXPECT_EQ(model.folders()->connectionMessage(), "Connected. Indexing is paused.");

    model.folders()->pauseIndexing(); // resume
    EXPECT_FALSE(model.folders()->isPaused());
    script->body = nullptr;
    h.settle();
    EXPECT_EQ(script->calls.size(), 3u);
}

TEST(AppModelIndexing, ExclusionsSplitAtEveryKindOfLineEnd) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a\n\nb\n", {"a", "b"}},
        {" a\nb ", {" a", "b "}},
        {"*.log\r\n*.tmp\r\n", {"*.log", "*.tmp"}},
        {"a\rb\r\rc", {"a", "b", "c"}},
        {"\n\r\n", {}},
    };
    for (const auto& [text, patterns] : cases) {
        ModelHarness h;
        auto script = ScriptedScan::install(h);
        h.connect({"A"});
        auto& model = h.open();
        model.settings()->setExclusions(QString::fromStdString(text));
        model.settings()->setDeveloperMode(true);
        model.folders()->rescan();
        h.settle();
        ASSERT_EQ(script->calls.size(), 1u);
        EXPECT_EQ(script->calls[0].exclusions, patterns) << text;
        EXPECT_TRUE(script->calls[0].includeCode);
    }
}

TEST(AppModelIndexing, AutomaticRescansAreSpacedFromTheStartOfTheLastRun) {
    struct Case {
        double runSeconds;
        double expectedWait; // after the run ended
    };
    for (const Case& c : {Case{10, 5}, Case{20, 0}}) {
        // Times are multiples of a quarter second, exact in binary.
        ModelHarness h;
        auto script = ScriptedScan::install(h);
        h.connect({"A"});
        auto& model = h.open();
        script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                           std::stop_token) {
            if (script->calls.size() == 1) {
                h.clock->advance(4);
                h.model->filesDidChange();
                h.model->filesDidChange();
                h.clock->advance(c.runSeconds - 4);
            }
            progress(0, "Finished");
            return ScanReport{};
        };
        model.folders()->rescan();
        h.settle();
        if (c.expectedWait > 0) {
            EXPECT_EQ(script->calls.size(), 1u) << c.runSeconds;
            EXPECT_TRUE(AppModelTestAccess::hasAutomaticRescan(model));
            model.filesDidChange(); // does not move the scheduled time
            h.clock->advance(c.expectedWait - 0.25);
            h.settle();
            EXPECT_EQ(script->calls.size(), 1u) << c.runSeconds;
            h.clock->advance(0.25);
        }
        h.settle();
        EXPECT_EQ(script->calls.size(), 2u) << c.runSeconds;
        EXPECT_FALSE(AppModelTestAccess::hasAutomaticRescan(model));
        h.clock->advance(100);
        h.settle();
        EXPECT_EQ(script->calls.size(), 2u) << "exactly one further run";
    }
}

// A change made just after a quick run (a file renamed right after it was made) is picked up as
// soon as one after a quiet spell: the wait after a run is at most four times its length, and
// never longer than the spacing from its start.
TEST(AppModelIndexing, AChangeAfterAQuickRunIsPickedUpWithoutWaitingOutTheSpacing) {
    struct Case {
        double runSeconds;
        double changeAfter;  // after the run ended
        double expectedWait; // after the change was reported
    };
    for (const Case& c : {Case{0.5, 2, 0}, Case{0.5, 1, 1}, Case{2, 1, 7}, Case{10, 1, 4}}) {
        // Times are multiples of a quarter second, exact in binary.
        ModelHarness h;
        auto script = ScriptedScan::install(h);
        h.connect({"A"});
        auto& model = h.open();
        script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                           std::stop_token) {
            if (script->calls.size() == 1)
                h.clock->advance(c.runSeconds);
            progress(0, "Finished");
            return ScanReport{};
        };
        model.folders()->rescan();
        h.settle();
        ASSERT_EQ(script->calls.size(), 1u);
        h.clock->advance(c.changeAfter);
        model.filesDidChange();
        h.settle();
        if (c.expectedWait > 0) {
            EXPECT_EQ(script->calls.size(), 1u) << c.runSeconds << " " << c.changeAfter;
            h.clock->advance(c.expectedWait - 0.25);
            h.settle();
            EXPECT_EQ(script->calls.size(), 1u) << c.runSeconds << " " << c.changeAfter;
            h.clock->advance(0.25);
            h.settle();
        }
        EXPECT_EQ(script->calls.size(), 2u) << c.runSeconds << " " << c.changeAfter;
    }
}

TEST(AppModelIndexing, AChangeReportedWhilePausedIsForgotten) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    auto& model = h.open();
    int told = 0;
    model.onLibraryFilesChanged = [&] { ++told; };
    model.folders()->pauseIndexing();
    model.filesDidChange();
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(AppModelTestAccess::hasAutomaticRescan(model));
    model.folders()
        ->pauseIndexing(); // resume: one run, and nothing follows from the forgotten change
    h.settle();
    h.clock->advance(100);
    h.settle();
    EXPECT_EQ(script->calls.size(), 1u);
}

TEST(AppModelIndexing, ASupersededRunWritesNothingMore) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A", "B"});
    auto& model = h.open();
    int accessTold = 0;
    model.onLibraryAccessChanged = [&](const std::vector<FolderGrant>&) { ++accessTold; };
    script->body = [&](const std::string&, IndexStore&, const ScanProgress&,
                       std::stop_token stop) -> ScanReport {
        h.model->folders()->removeRoot(h.model->folders()->roots()[1]);
        throwIfCancelled(stop);
        return {};
    };
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(accessTold, 1); // the disconnection's own report only
    EXPECT_EQ(model.statusMessage(), "Folder access removed \u00b7 0 files remain indexed");
    EXPECT_FALSE(model.folders()->isIndexing());
}

TEST(AppModelIndexing, AFolderInsideAnAvailableConnectedFolderIsNotScannedOnItsOwn) {
    ModelHarness h;
    const auto roots = h.connect({"Outer", "Outer/Inner"});
    h.home.createFile("Outer/Inner/note.txt", "inner note");
    auto& model = h.open();
    for (int run = 0; run < 2; ++run) {
        model.folders()->rescan();
        h.settle();
        ASSERT_FALSE(model.files()->empty());
        for (const auto& file : *model.files())
            EXPECT_EQ(file.rootPath, roots[0]) << file.path << " in run " << run;
    }
}

// Says a disk is mounted on the folders the test names; the test takes disks away and brings
// them back.
class SwitchedMounts final : public MountProbe {
public:
    bool isMountPoint(const std::string& folder) const override { return mounted.contains(folder); }
    std::string fileSystemIdentity(const std::string&) const override { return "the disk"; }
    std::set<std::string> mounted;
};

// A disk taken away from the connected folder it was mounted on leaves a folder behind, empty or
// with something a program wrote there meanwhile: the folder is unavailable and said to be, its
// files stay in the library (and nothing of what lies there now joins them), and once the disk is
// back the folder is available again and what was deleted from the disk leaves the library.
TEST(AppModelIndexing, AFolderWhoseDiskWasTakenAwayIsUnavailableUntilItIsBack) {
    for (const bool strayFile : {false, true}) {
        SCOPED_TRACE(strayFile ? "a file written where the disk was" : "an empty mount point");
        ModelHarness h;
        const auto roots = h.connect({"Disk"});
        const std::string a = h.home.createFile("Disk/a.txt", "a");
        const std::string b = h.home.createFile("Disk/b.txt", "b");
        auto mounts = std::make_shared<SwitchedMounts>();
        mounts->mounted.insert(roots[0]);
        FileIndexerOptions options;
        options.homeDirectory = "/nonexistent-home";
        options.mountTable = h.home / "no-fstab";
        options.mounts = mounts;
        h.scan = fileIndexerScan(options);
        h.diskAbsence = fileIndexerDiskAbsence(options);
        h.open();
        h.model->folders()->rescan();
        h.settle();
        ASSERT_EQ(h.model->files()->size(), 2u);

        mounts->mounted.clear();
        std::filesystem::remove(a);
        std::filesystem::remove(b);
        const std::string stray = h.home / "Disk/stray.log";
        if (strayFile)
            h.home.createFile("Disk/stray.log", "written while the disk was away");
        h.model->folders()->rescan();
        h.settle();
        const std::string unavailable =
            "Unavailable folder: " + roots[0] + ". Previous index retained.";
        EXPECT_FALSE(h.model->folders()->roots()[0].available);
        EXPECT_EQ(h.model->folders()->scanIssues(), std::vector<std::string>{unavailable});
        EXPECT_EQ(h.model->folders()->connectionMessage().value_or("").toStdString(), unavailable);
        ASSERT_EQ(h.model->files()->size(), 2u);
        for (const LibraryRecord& file : *h.model->files())
            EXPECT_NE(file.path, stray);

        // A Tamrel started while the disk is away calls the folder unavailable before any scan.
        h.model.reset();
        h.settle();
        h.open();
        h.settle();
        EXPECT_FALSE(h.model->folders()->roots()[0].available);

        std::filesystem::remove(stray);
        mounts->mounted.insert(roots[0]);
        h.home.createFile("Disk/a.txt", "a");
        h.model->folders()->rescan();
        h.settle();
        EXPECT_TRUE(h.model->folders()->roots()[0].available);
        EXPECT_EQ(h.model->folders()->connectionMessage().value_or("").toStdString(),
                  "Connected folders are up to date.");
        ASSERT_EQ(h.model->files()->size(), 1u);
        EXPECT_EQ(h.model->files()->front().path, a);
    }
}

// A disk mounted inside a connected folder, taken away: the folder stays available with the rest
// of its files, the disk's files stay in the library (and nothing written where it was joins
// them), and the folder where it was is said to be unavailable, as a folder whose disk is away is.
// Once the disk is back, what was deleted from it leaves the library and all is up to date.
TEST(AppModelIndexing, ADiskTakenAwayFromInsideAFolderKeepsItsFilesAndIsSaidToBeAway) {
    for (const bool strayFile : {false, true}) {
        SCOPED_TRACE(strayFile ? "a file written where the disk was" : "an empty mount point");
        ModelHarness h;
        const auto roots = h.connect({"Docs"});
        h.home.createFile("Docs/own.txt", "own");
        const std::string usb = h.home.createFolder("Docs/usb");
        std::vector<std::string> onDisk;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            onDisk.push_back(h.home.createFile(std::string("Docs/usb/") + name, name));
        auto mounts = std::make_shared<SwitchedMounts>();
        mounts->mounted.insert(usb);
        FileIndexerOptions options;
        options.homeDirectory = "/nonexistent-home";
        options.mountTable = h.home / "no-fstab";
        options.mounts = mounts;
        h.scan = fileIndexerScan(options);
        h.diskAbsence = fileIndexerDiskAbsence(options);
        h.open();
        h.model->folders()->rescan();
        h.settle();
        ASSERT_EQ(h.model->files()->size(), 7u);

        mounts->mounted.clear();
        for (const std::string& file : onDisk)
            std::filesystem::remove(file);
        const std::string stray = usb + "/stray.log";
        if (strayFile)
            h.home.createFile("Docs/usb/stray.log", "written while the disk was away");
        h.model->folders()->rescan();
        h.settle();
        const std::string unavailable = "Unavailable folder: " + usb + ". Previous index retained.";
        EXPECT_TRUE(h.model->folders()->roots()[0].available);
        EXPECT_EQ(h.model->folders()->scanIssues(), std::vector<std::string>{unavailable});
        EXPECT_EQ(h.model->folders()->connectionMessage().value_or("").toStdString(), unavailable);
        ASSERT_EQ(h.model->files()->size(), 7u);
        for (const LibraryRecord& file : *h.model->files())
            EXPECT_NE(file.path, stray);

        std::filesystem::remove(stray);
        mounts->mounted.insert(usb);
        h.home.createFile("Docs/usb/a.txt", "a");
        h.model->folders()->rescan();
        h.settle();
        EXPECT_EQ(h.model->folders()->connectionMessage().value_or("").toStdString(),
                  "Connected folders are up to date.");
        std::set<std::string> listed;
        for (const LibraryRecord& file : *h.model->files())
            listed.insert(file.path);
        EXPECT_EQ(listed, (std::set<std::string>{roots[0] + "/own.txt", usb, onDisk[0]}));
    }
}

TEST(AppModelIndexing, ExcludedFilesNeverReachTheIndexWhateverTheLineEnds) {
    ModelHarness h;
    h.connect({"A"});
    h.home.createFile("A/keep.txt", "kept");
    h.home.createFile("A/noise.log", "excluded");
    h.home.createFile("A/scratch.tmp", "excluded");
    auto& model = h.open();
    model.settings()->setExclusions("*.log\r\n*.tmp");
    model.folders()->rescan();
    h.settle();
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(model.files()->front().name, "keep.txt");
}

} // namespace
} // namespace tamrel

namespace tamrel {
namespace {

// On real worker threads a scan that reports progress without pause never waits for the main
// thread, so closing the model mid-scan stops the scan and returns.
TEST(AppModelIndexing, ClosingTheModelStopsAScanOnAWorkerThread) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    h.connect({"A"});
    std::atomic<bool> started = false;
    std::atomic<bool> stopped = false;
    script->body = [&](const std::string&, IndexStore&, const ScanProgress& progress,
                       std::stop_token stop) -> ScanReport {
        started = true;
        for (std::int64_t count = 1; !stop.stop_requested(); ++count) {
            progress(count, "file.txt");
            std::this_thread::yield();
        }
        stopped = true;
        throw Cancelled();
    };
    AppPlatform platform = h.platform();
    platform.executor = nullptr; // the thread pools
    AppModel::Options options;
    options.dataDirectory = h.dataDirectory;
    options.automaticallyScan = false;
    auto model = std::make_unique<AppModel>(platform, options);
    model->folders()->rescan();
    // Waits for the worker threads only, bounded by a deadline that a loaded machine never
    // reaches: counting rounds of an empty event loop gives a busy machine no time at all.
    QDeadlineTimer deadline(60000);
    while (!started && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(started);
    // Progress reaches the model through the main event loop, however slow the workers run.
    while (!model->statusMessage().startsWith("Indexing \u00b7 ") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(model->statusMessage().startsWith("Indexing \u00b7 "));
    model.reset(); // joins the workers
    EXPECT_TRUE(stopped);
    for (int round = 0; round < 100; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace
} // namespace tamrel
