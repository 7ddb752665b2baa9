#include "common/Cancelled.h"
#include "common/Json.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/ScriptedScan.h"
#include "support/TaskProbe.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;
using test::record;
using test::ScriptedScan;

constexpr const char* kRefusal =
    "Another file operation is still finishing. Try cleanup again in a moment.";

struct MaintenanceHarness : ModelHarness {
    std::shared_ptr<ScriptedScan> script = ScriptedScan::install(*this);
    std::vector<std::string> roots;
    explicit MaintenanceHarness(std::vector<std::string> folders = {"A"}) {
        roots = connect(folders);
        open();
    }
    std::int64_t count() { return AppModelTestAccess::maintenanceCount(*model); }
    void refresh() {
        model->refresh();
        settle();
    }
};

TEST(AppModelMaintenance, ACleanupHoldsTheWindowAlone) {
    MaintenanceHarness h;
    auto begun = probe(h.model->beginCleanupMaintenance());
    EXPECT_TRUE(begun->done); // no scan to wait for
    EXPECT_EQ(h.count(), 1);
    EXPECT_FALSE(h.model->folders()->isIndexing());

    auto second = probe(h.model->beginCleanupMaintenance());
    EXPECT_EQ(second->error, kRefusal);
    EXPECT_EQ(h.count(), 1);
    h.model->folders()->removeRoot(h.model->folders()->roots()[0]); // refused silently
    h.model->folders()->rescan();
    h.settle();
    EXPECT_EQ(h.model->folders()->roots().size(), 1u);
    EXPECT_TRUE(h.script->calls.empty());

    auto finished = probe(h.model->finishCleanupMaintenance({}));
    h.settle();
    EXPECT_TRUE(finished->done);
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(h.script->calls.size(), 1u); // indexing resumes
}

TEST(AppModelMaintenance, ACleanupWaitsForTheRunningScanToStop) {
    MaintenanceHarness h;
    h.model->folders()->rescan();
    EXPECT_TRUE(h.model->folders()->isIndexing());
    auto begun = probe(h.model->beginCleanupMaintenance());
    EXPECT_FALSE(begun->done);
    auto other = probe(h.model->beginCleanupMaintenance());
    EXPECT_EQ(other->error, kRefusal);
    h.settle();
    EXPECT_TRUE(begun->done);
    EXPECT_FALSE(begun->error);
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_TRUE(h.script->calls.empty()); // the run stopped before its folder
    EXPECT_EQ(h.model->statusMessage(), "Choose a folder to build your private index");
}

TEST(AppModelMaintenance, FinishingACleanupDropsTheTrashedPaths) {
    MaintenanceHarness h;
    const FileRecord a = record(h.roots[0], "a.txt", 2000);
    const FileRecord b = record(h.roots[0], "b.txt", 1000);
    h.store().upsert(a);
    h.store().upsert(b);
    h.refresh();
    h.model->setSelectedIDs({a.path, b.path});
    h.model->setSelectedFile(a);
    probe(h.model->beginCleanupMaintenance());
    h.settle();
    probe(h.model->finishCleanupMaintenance({a.path}));
    h.settle();
    EXPECT_EQ(h.store().allFiles(), std::vector<FileRecord>{b});
    EXPECT_EQ(h.model->selectedIDs(), std::set<std::string>{b.path});
    EXPECT_FALSE(h.model->selectedFile());
    ASSERT_EQ(h.model->files()->size(), 1u);
    EXPECT_EQ(h.model->files()->front().path, b.path);
}

TEST(AppModelMaintenance, AnIndexThatCannotDropTheTrashedPathsIsReported) {
    MaintenanceHarness h;
    probe(h.model->beginCleanupMaintenance());
    test::breakIndex(h.dataDirectory);
    std::vector<QString> shown; // the refresh that follows reports its own failure after it
    QObject::connect(h.model.get(), &AppModel::errorMessageChanged,
                     [&] { shown.push_back(h.model->errorMessageText()); });
    probe(h.model->finishCleanupMaintenance({h.roots[0] + "/a.txt"}));
    h.settle();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown[0].startsWith(
        "Cleanup finished, but the search index could not refresh: Index database: "))
        << shown[0].toStdString();
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(h.script->calls.size(), 1u); // indexing still resumes
}

TEST(AppModelMaintenance, AnUnmatchedFinishClosesNoOtherWindow) {
    MaintenanceHarness h({"A", "B"});
    // Without any window: nothing to close, and it still refreshes and rescans.
    probe(h.model->finishCleanupMaintenance({}));
    h.settle();
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(h.script->calls.size(), 2u);

    // While a disconnection holds the window, a stray finish leaves it open.
    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    EXPECT_EQ(h.count(), 1);
    probe(h.model->finishCleanupMaintenance({}));
    EXPECT_EQ(h.count(), 1);
    EXPECT_TRUE(h.model->folders()->isIndexing());
    h.settle();
    EXPECT_EQ(h.count(), 0);
    EXPECT_FALSE(h.model->folders()->isIndexing());
}

TEST(AppModelMaintenance, ResetDuringAScanClearsEverythingAndPauses) {
    MaintenanceHarness h;
    h.store().upsert(record(h.roots[0], "a.txt"));
    h.refresh();
    int filesTold = 0;
    h.model->onLibraryFilesChanged = [&] { ++filesTold; };
    const std::string settings = h.readPreferences();
    h.model->folders()->rescan();
    auto reset = probe(h.model->resetIndex());
    EXPECT_TRUE(h.model->files()->empty());
    EXPECT_TRUE(h.model->folders()->isPaused());
    EXPECT_TRUE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.model->statusMessage(), "Clearing the local index\u2026");
    h.model->folders()->rescan(); // refused while clearing
    h.model->search();
    h.settle();
    EXPECT_TRUE(reset->done);
    EXPECT_TRUE(h.script->calls.empty());
    EXPECT_TRUE(h.store().allFiles().empty());
    EXPECT_EQ(h.model->statusMessage(), "Index cleared \u00b7 resume to rebuild");
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_TRUE(h.model->folders()->isPaused());
    EXPECT_EQ(filesTold, 0); // the cancelled run ends without its callbacks
    EXPECT_EQ(h.readPreferences(), settings);

    h.model->filesDidChange(); // paused: nothing follows
    h.clock->advance(60);
    h.settle();
    EXPECT_TRUE(h.script->calls.empty());
    h.model->folders()->pauseIndexing(); // resume rebuilds
    h.settle();
    EXPECT_EQ(h.script->calls.size(), 1u);
}

TEST(AppModelMaintenance, IndexingResumesAfterAResetDuringACleanup) {
    MaintenanceHarness h;
    probe(h.model->beginCleanupMaintenance());
    probe(h.model->resetIndex());
    EXPECT_EQ(h.count(), 2);
    h.settle();
    EXPECT_EQ(h.count(), 1);
    EXPECT_FALSE(h.model->folders()->isIndexing()); // only the cleanup's window is left open
    probe(h.model->finishCleanupMaintenance({}));
    h.settle();
    EXPECT_EQ(h.count(), 0);
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_TRUE(h.script->calls.empty()); // still paused by the reset
    h.model->folders()->pauseIndexing();
    h.settle();
    EXPECT_EQ(h.script->calls.size(), 1u);
    EXPECT_FALSE(h.model->folders()->isIndexing());
}

TEST(AppModelMaintenance, AResetDuringADisconnectionKeepsIndexingUntilBothClose) {
    for (const bool resetFirst : {true, false}) {
        MaintenanceHarness h({"A", "B"});
        h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
        probe(h.model->resetIndex());
        EXPECT_EQ(h.count(), 2);
        // Steps through the background work one piece at a time, newest first or oldest first.
        for (int step = 0; step < 100; ++step) {
            test::deliver();
            EXPECT_TRUE(h.count() == 0 || h.model->folders()->isIndexing()) << step;
            if (!(resetFirst ? h.executor->runLast() : h.executor->runFirst()))
                break;
        }
        h.settle();
        EXPECT_EQ(h.count(), 0);
        EXPECT_FALSE(h.model->folders()->isIndexing());
    }
}

TEST(AppModelMaintenance, AResetThatCannotClearShowsWhy) {
    MaintenanceHarness h;
    test::breakIndex(h.dataDirectory);
    probe(h.model->resetIndex());
    h.settle();
    ASSERT_TRUE(h.model->errorMessage());
    EXPECT_TRUE(h.model->errorMessage()->startsWith("Index database: "))
        << h.model->errorMessage()->toStdString();
    EXPECT_EQ(h.model->statusMessage(), "Clearing the local index\u2026");
    EXPECT_EQ(h.count(), 0);
    EXPECT_TRUE(h.model->folders()->isPaused());
}

// A quit while the index is being cleared stops the clearing: the index stays whole and usable.
TEST(AppModelMaintenance, AQuitStopsAResetAndLeavesTheIndexWhole) {
    MaintenanceHarness h;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        h.store().upsert(record(h.roots[0], name));
    h.refresh();
    auto reset = probe(h.model->resetIndex());
    h.model->stopForQuit();
    h.settle();
    EXPECT_TRUE(reset->done);
    EXPECT_EQ(h.store().allFiles().size(), 3u) << "the clearing went on after the quit";
}

// The first column of the first row `sql` yields from the index in `dataDirectory`, read through
// a connection of its own ("" when none).
std::string indexScalar(const std::string& dataDirectory, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((dataDirectory + "/index.sqlite").c_str(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    std::string value;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// A quit while the index is being reset stops it between two of its batches: what was cleared
// stays cleared, and the rest of the old index is left, its rows and the text of all of them in
// the word index. The next start finishes the reset before anything else, as the reset would have
// ended: no row, no text left in the word index, indexing paused, and said so.
TEST(AppModelMaintenance, AResetStoppedBetweenBatchesIsFinishedAtTheNextStart) {
    MaintenanceHarness h;
    for (int i = 0; i < 5; ++i)
        h.store().upsert(
            record(h.roots[0], "n" + std::to_string(i) + ".txt", 1000 + i, "hedgehog sightings"));
    h.refresh();
    h.store().setRemovalBatch(2);
    auto rows = [&] { return h.store().allFiles().size(); };
    const std::string oldWords =
        "SELECT count(*) FROM files_fts_data WHERE instr(block, CAST('hedgehog' AS BLOB)) > 0";

    auto reset = probe(h.model->resetIndex());
    // The reset's first batch, then its answer, which hands the next batch to a worker.
    while (rows() == 5u) {
        ASSERT_TRUE(h.executor->runFirst()) << "the reset never began";
        test::deliver();
    }
    test::deliver();
    ASSERT_EQ(rows(), 3u);
    h.model->stopForQuit();
    h.settle();
    EXPECT_TRUE(reset->done);
    EXPECT_EQ(rows(), 3u) << "the reset went on after the quit";
    EXPECT_NE(indexScalar(h.dataDirectory, oldWords), "0");
    h.model.reset();
    h.settle();

    h.open();
    h.settle();
    EXPECT_TRUE(h.store().allFiles().empty());
    EXPECT_EQ(indexScalar(h.dataDirectory, "SELECT count(*) FROM file_texts"), "0");
    EXPECT_EQ(indexScalar(h.dataDirectory, oldWords), "0");
    EXPECT_TRUE(h.model->files()->empty());
    EXPECT_TRUE(h.model->folders()->isPaused());
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.model->statusMessage(), "Index cleared \u00b7 resume to rebuild");
    EXPECT_TRUE(h.script->calls.empty());
}

// ---- Disconnection ------------------------------------------------------------------------

TEST(AppModelDisconnection, PurgesEveryStoredFormOfTheFolder) {
    MaintenanceHarness h({"A", "B"});
    const FileRecord a = record(h.roots[0], "a.txt");
    FileRecord slash = record(h.roots[0], "slash.txt");
    slash.rootPath = h.roots[0] + "/";
    const FileRecord b = record(h.roots[1], "b.txt");
    for (const auto& file : {a, slash, b})
        h.store().upsert(file);
    h.refresh();
    h.model->setSelectedIDs({a.path, b.path, "/elsewhere/x.txt"});
    h.model->setSelectedFile(a);
    std::vector<std::vector<FolderGrant>> told;
    h.model->onLibraryAccessChanged = [&](const std::vector<FolderGrant>& roots) {
        told.push_back(roots);
    };

    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    EXPECT_TRUE(h.model->folders()->isIndexing());
    ASSERT_EQ(h.model->folders()->roots().size(), 1u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].size(), 1u);
    EXPECT_EQ(h.model->files()->size(), 1u);
    EXPECT_EQ(h.model->selectedIDs(), std::set<std::string>{b.path});
    EXPECT_FALSE(h.model->selectedFile());
    EXPECT_EQ(h.model->statusMessage(), "Removing folder access and cached content\u2026");
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"].size(), 1u);
    h.model->folders()->removeRoot(
        h.model->folders()->roots()[0]); // a second one waits for nothing: refused
    EXPECT_EQ(h.model->folders()->roots().size(), 1u);

    h.settle();
    EXPECT_EQ(h.store().allFiles(), std::vector<FileRecord>{b});
    EXPECT_EQ(h.model->statusMessage(), "Folder access removed \u00b7 1 files remain indexed");
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.count(), 0);
}

TEST(AppModelDisconnection, ThePurgeWaitsForTheRunThatWasWritingTheFolder) {
    MaintenanceHarness h;
    h.script->body = [&](const std::string& root, IndexStore& store, const ScanProgress&,
                         std::stop_token) {
        h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
        store.upsert(record(root, "late.txt")); // written although the run was cancelled
        return ScanReport{1, 0, {}};
    };
    h.model->folders()->rescan();
    h.settle();
    EXPECT_TRUE(h.store().allFiles().empty());
    EXPECT_TRUE(h.model->files()->empty());
    EXPECT_EQ(h.model->statusMessage(), "Folder access removed \u00b7 0 files remain indexed");
}

TEST(AppModelDisconnection, WhilePausedNoRunFollows) {
    MaintenanceHarness h({"A", "B"});
    h.model->folders()->pauseIndexing();
    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    h.settle();
    h.clock->advance(60);
    h.settle();
    EXPECT_TRUE(h.script->calls.empty());
    EXPECT_TRUE(h.model->folders()->isPaused());
}

TEST(AppModelDisconnection, AnUnreadableIndexIsReportedAndTheFolderStillGoes) {
    MaintenanceHarness h;
    test::breakIndex(h.dataDirectory);
    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    h.settle();
    ASSERT_TRUE(h.model->errorMessage());
    EXPECT_TRUE(h.model->errorMessage()->startsWith("Index database: "));
    EXPECT_TRUE(h.model->folders()->roots().empty());
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(h.model->statusMessage(), "Folder access removed \u00b7 0 files remain indexed");
}

// A quit while a disconnected folder's rows leave the index stops the removal between two of its
// batches: what was removed stays removed and the other folders' rows stay. The next start, whose
// settings no longer list the folder, removes the rest before it shows the library.
TEST(AppModelDisconnection, AQuitStopsTheRemovalBetweenBatchesAndTheNextStartFinishesIt) {
    MaintenanceHarness h({"A", "B"});
    for (int i = 0; i < 5; ++i)
        h.store().upsert(record(h.roots[0], "a" + std::to_string(i) + ".txt"));
    const FileRecord b = record(h.roots[1], "b.txt");
    h.store().upsert(b);
    h.refresh();
    ASSERT_EQ(h.model->files()->size(), 6u);
    h.store().setRemovalBatch(2);
    auto rowsOfA = [&] { return h.store().scanRecords(h.roots[0]).size(); };

    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    // The removal's first batch, then its answer, which hands the next batch to a worker.
    while (rowsOfA() == 5u) {
        ASSERT_TRUE(h.executor->runFirst()) << "the removal never began";
        test::deliver();
    }
    test::deliver();
    ASSERT_EQ(rowsOfA(), 3u);

    h.model->stopForQuit();
    h.settle();
    EXPECT_EQ(rowsOfA(), 3u) << "the removal went on after the quit";
    EXPECT_EQ(h.store().scanRecords(h.roots[1]).size(), 1u);
    h.model.reset();
    h.settle();

    h.open();
    h.refresh();
    EXPECT_EQ(h.store().allFiles(), std::vector<FileRecord>{b});
    ASSERT_EQ(h.model->folders()->roots().size(), 1u);
    ASSERT_EQ(h.model->files()->size(), 1u);
    EXPECT_EQ(h.model->files()->front().path, b.path);
}

// At the next start after a quit stopped a disconnected folder's removal, its rows wait to be
// removed: every search leaves them out, before and after the removal ends. The header's search
// answers from the other folders even where the folder's rows would have filled its first pages,
// Quick Search likewise, and the library never lists them.
TEST(AppModelDisconnection, EverySearchLeavesOutAFolderWhoseRemovalAQuitStopped) {
    MaintenanceHarness h({"A", "B"});
    std::vector<FileRecord> ofA;
    for (int i = 0; i < 1500; ++i)
        ofA.push_back(record(h.roots[0], "report-a" + std::to_string(i) + ".txt", 2000 + i));
    h.store().upsert(ofA);
    const FileRecord b = record(h.roots[1], "report-b.txt", 1000);
    h.store().upsert(b);
    h.refresh();
    h.store().setRemovalBatch(500);
    auto rowsOfA = [&] { return h.store().scanRecords(h.roots[0]).size(); };
    h.model->folders()->removeRoot(h.model->folders()->roots()[0]);
    while (rowsOfA() == 1500u) {
        ASSERT_TRUE(h.executor->runFirst()) << "the removal never began";
        test::deliver();
    }
    test::deliver();
    h.model->stopForQuit();
    h.settle();
    ASSERT_EQ(rowsOfA(), 1000u);
    h.model.reset();
    h.settle();

    h.open();
    h.settle();
    auto expectOnlyTheOtherFolder = [&] {
        h.model->setQuery("report");
        h.model->search();
        h.settle();
        std::vector<std::string> found;
        for (const LibraryRecord& record : h.model->results())
            found.push_back(record.path);
        EXPECT_EQ(found, std::vector<std::string>{b.path});
        EXPECT_FALSE(h.model->hasMoreSearchResults());
        std::optional<std::vector<std::string>> quick;
        h.model->quickSearch("report", 10).then([&](std::vector<LibraryRecord> records) {
            quick.emplace();
            for (const LibraryRecord& record : records)
                quick->push_back(record.path);
        });
        h.settle();
        EXPECT_EQ(quick, std::vector<std::string>{b.path});
        for (const LibraryRecord& record : *h.model->files())
            EXPECT_EQ(record.path, b.path);
    };
    {
        SCOPED_TRACE("while the rows wait to be removed");
        ASSERT_EQ(rowsOfA(), 1000u);
        expectOnlyTheOtherFolder();
    }
    h.refresh();
    {
        SCOPED_TRACE("once they are removed");
        ASSERT_EQ(rowsOfA(), 0u);
        ASSERT_EQ(h.model->files()->size(), 1u);
        expectOnlyTheOtherFolder();
    }
}

} // namespace
} // namespace tamrel
