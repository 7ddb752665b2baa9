// A damaged index: the one sentence the user reads, and the rebuild that keeps the damaged file.

#include "index/IntelligenceError.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/ScriptedScan.h"

#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::record;
using test::ScriptedScan;

const QString kDamaged = QString::fromUtf8(IntelligenceError::kDamagedSentence);
const std::string kJunk(4096, 'j');

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An index that is not a database stops the start with the plain sentence instead of SQLite's
// words, and offers the rebuild; the rebuild keeps the damaged file under a name of its own,
// finishes the start and indexes the connected folders into a new index.
TEST(AppModelIndexRepair, ADamagedIndexAtStartIsKeptAsideAndRebuilt) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A"});
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) {
        store.upsert(record(root, "found.txt"));
        progress(1, "Finished");
        return ScanReport{1, 0, {}};
    };
    h.home.createFile("data/index.sqlite", kJunk);
    auto& model = h.open(/*automaticallyScan=*/true);
    h.settle();
    EXPECT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.folders()->canRebuildIndex());
    EXPECT_FALSE(model.isLoaded());
    EXPECT_TRUE(model.folders()->libraryUnavailable());
    EXPECT_TRUE(script->calls.empty());

    QSignalSpy offered(model.folders(), &AppFolders::canRebuildIndexChanged);
    // Said once the library is open again, not between the rebuild and the open.
    QSignalSpy available(model.folders(), &AppFolders::libraryUnavailableChanged);
    bool loadedWhenAvailable = false;
    QObject::connect(model.folders(), &AppFolders::libraryUnavailableChanged,
                     [&] { loadedWhenAvailable = model.isLoaded(); });
    model.folders()->rebuildIndex();
    h.settle();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.folders()->canRebuildIndex());
    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(model.isLoaded());
    EXPECT_FALSE(model.folders()->libraryUnavailable());
    EXPECT_EQ(available.count(), 1);
    EXPECT_TRUE(loadedWhenAvailable);
    EXPECT_EQ(script->roots(), roots);
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(h.home.read("data/index-damaged.sqlite"), kJunk);
    const auto names = namesIn(h.dataDirectory);
    EXPECT_TRUE(std::find(names.begin(), names.end(), "index.sqlite") != names.end());
}

// A report made while the damage alert is up (at start, the hot key found in use) waits for its
// OK instead of taking the damage sentence's place, and the rebuild stays beside the damage alone.
TEST(AppModelIndexRepair, AReportMadeDuringTheDamageAlertWaitsForItsOk) {
    ModelHarness h;
    h.home.createFile("data/index.sqlite", kJunk);
    auto& model = h.open(/*automaticallyScan=*/true);
    h.settle();
    ASSERT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.showsDamagedIndex());

    const QString report = QStringLiteral("The global shortcut is already in use.");
    model.reportError(report);
    EXPECT_EQ(model.errorMessage(), kDamaged);
    model.dismissError();
    EXPECT_EQ(model.errorMessage(), report);
    EXPECT_TRUE(model.folders()->canRebuildIndex());
    EXPECT_FALSE(model.showsDamagedIndex());
    model.dismissError();
    EXPECT_FALSE(model.errorMessage());

    // Once the damage alert is gone, a report shows at once.
    model.reportError(report);
    EXPECT_EQ(model.errorMessage(), report);
}

// Damage met while the library is open (here by a scan) is shown with the same sentence; the
// rebuild closes the open index before moving it, keeps it with its journals, and a second damaged
// index gets a name of its own beside the first.
TEST(AppModelIndexRepair, DamageFoundWhileOpenIsRebuiltBesideAnEarlierDamagedIndex) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A", "B"});
    h.home.createFile("data/index-damaged.sqlite", "an earlier one");
    bool damaged = true;
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) -> ScanReport {
        if (damaged)
            throw IntelligenceError::damaged("database disk image is malformed");
        store.upsert(record(root, "fresh.txt"));
        progress(1, "Finished");
        return ScanReport{1, 0, {}};
    };
    auto& model = h.open();
    h.store().upsert(record(roots[0], "old.txt"));
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.folders()->canRebuildIndex());
    EXPECT_EQ(script->roots(), std::vector<std::string>{roots[0]}); // the run stopped there
    EXPECT_EQ(model.folders()->scanIssues(),
              std::vector<std::string>{IntelligenceError::kDamagedSentence});

    damaged = false;
    model.folders()->rebuildIndex();
    EXPECT_TRUE(model.folders()->isIndexing());
    EXPECT_EQ(model.statusMessage(),
              "Index rebuilt \u00b7 the damaged index was kept as index-damaged-2.sqlite");
    h.settle();
    EXPECT_FALSE(model.folders()->canRebuildIndex());
    EXPECT_EQ(h.home.read("data/index-damaged.sqlite"), "an earlier one");
    const auto names = namesIn(h.dataDirectory);
    EXPECT_TRUE(std::find(names.begin(), names.end(), "index-damaged-2.sqlite") != names.end());
    // The kept index still holds what it held; the new one holds what the rescan found.
    EXPECT_EQ(IndexStore(h.dataDirectory + "/index-damaged-2.sqlite").allFiles().size(), 1u);
    ASSERT_EQ(model.files()->size(), 2u);
    for (const auto& file : *model.files())
        EXPECT_EQ(file.name, "fresh.txt");
}

// Damage found while the library lists files (by a scan, a search or a read) empties the library:
// every list behind the alert says the library is unavailable instead of listing what was read
// from the damaged index. Nothing reads, searches or scans that index again, so no alert comes
// back by itself; Refresh Index, asked after OK, shows the damage again with its rebuild, and the
// rebuild brings the files back.
TEST(AppModelIndexRepair, DamageFoundWhileFilesAreListedEmptiesTheLibraryUntilTheRebuild) {
    ModelHarness h;
    auto script = ScriptedScan::install(h);
    const auto roots = h.connect({"A"});
    bool damaged = false;
    script->body = [&](const std::string& root, IndexStore& store, const ScanProgress& progress,
                       std::stop_token) -> ScanReport {
        if (damaged)
            throw IntelligenceError::damaged("database disk image is malformed");
        store.upsert(record(root, "report.txt"));
        progress(1, "Finished");
        return ScanReport{1, 0, {}};
    };
    auto& model = h.open();
    model.folders()->rescan();
    h.settle();
    model.setQuery("report");
    model.search();
    h.settle();
    ASSERT_EQ(model.files()->size(), 1u);
    ASSERT_EQ(model.results().size(), 1u);
    model.setSelectedFile(model.files()->front());

    damaged = true;
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.files()->empty());
    EXPECT_TRUE(model.results().empty());
    EXPECT_EQ(model.librarySummary()->itemCount, 0);
    EXPECT_TRUE(model.librarySummary()->recentFiles.empty());
    EXPECT_FALSE(model.selectedFile());
    EXPECT_TRUE(model.folders()->libraryUnavailable());
    EXPECT_FALSE(model.folders()->isIndexing());
    EXPECT_EQ(model.statusMessage(), kDamaged);

    // OK; then the reads, searches and rescans that follow changes on disk leave the damaged
    // index alone and raise nothing.
    model.dismissError();
    const std::size_t scansBefore = script->calls.size();
    model.refresh();
    model.search();
    bool quickAnswered = false;
    model.quickSearch("report", 10).then([&](std::vector<LibraryRecord> found) {
        quickAnswered = true;
        EXPECT_TRUE(found.empty());
    });
    model.filesDidChange();
    h.clock->advance(60);
    h.settle();
    EXPECT_TRUE(quickAnswered);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.files()->empty());
    EXPECT_TRUE(model.results().empty());
    EXPECT_EQ(script->calls.size(), scansBefore);

    // Refresh Index (or Resume) is the user asking: the damage is shown again, with its rebuild.
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.folders()->canRebuildIndex());
    EXPECT_EQ(script->calls.size(), scansBefore);

    damaged = false;
    model.folders()->rebuildIndex();
    h.settle();
    EXPECT_FALSE(model.folders()->libraryUnavailable());
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(model.files()->front().name, "report.txt");
}

// After OK on the alert shown at start, Refresh Index shows the damage again with its rebuild
// instead of doing nothing.
TEST(AppModelIndexRepair, RefreshAfterOkOnTheStartAlertShowsTheDamageAgain) {
    ModelHarness h;
    h.connect({"A"});
    h.home.createFile("data/index.sqlite", kJunk);
    auto& model = h.open();
    h.settle();
    ASSERT_EQ(model.errorMessage(), kDamaged);
    model.dismissError();
    model.folders()->rescan();
    h.settle();
    EXPECT_EQ(model.errorMessage(), kDamaged);
    EXPECT_TRUE(model.folders()->canRebuildIndex());
}

TEST(AppModelIndexRepair, NothingIsRebuiltWhileTheIndexIsSound) {
    ModelHarness h;
    auto& model = h.open();
    h.store().upsert(record(h.home.path(), "kept.txt"));
    model.folders()->rebuildIndex();
    h.settle();
    EXPECT_FALSE(model.folders()->canRebuildIndex());
    EXPECT_FALSE(h.home.exists("data/index-damaged.sqlite"));
    EXPECT_EQ(h.store().allFiles().size(), 1u);
}

} // namespace
} // namespace tamrel
