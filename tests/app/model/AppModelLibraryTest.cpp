/*
 * Checks how the model turns rows of the index store into its published library. Each test
 * connects one folder, puts records straight into the store, starts a refresh, and lets the queued
 * work run before it looks at files, revisions, selection or errors. A refresh only queues work,
 * so what a test does between refresh() and settle() decides whether that read is superseded,
 * invalidated or cancelled. The last test swaps the hand-driven executor for real threads and has
 * to wait for events instead.
 */
#include "common/Encoding.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::record;

// A model whose settings connect `folders` (created under the harness's home).
struct LibraryHarness : ModelHarness {
    std::vector<std::string> roots;

    // The order matters: the folders and the preferences that list them have to exist before
    // open() builds the model, and settle() then lets the folder access resolve, so a test starts
    // with no work of the start-up left in the queue.
    explicit LibraryHarness(std::vector<std::string> folders) {
        std::string grants;
        PosixFolderAccess access;
        for (const auto& folder : folders) {
            roots.push_back(home.createFolder(folder));
            // The comma goes in front of each grant but the first: one folder gives [{...}], two
            // give [{...},{...}].
            if (!grants.empty())
                grants += ",";
            // The bookmark is written as Base64 so that its bytes can stand inside a JSON string.
            grants += R"({"path":")" + roots.back() + R"(","available":true,"bookmark":")" +
                      base64Encode(access.makeBookmark(roots.back())) + R"("})";
        }
        writePreferences(R"({"roots":[)" + grants +
                         R"(],"spaces":[],"searches":[],"exclusions":"","appearance":"light",)"
                         R"("developerMode":false,"shortcutChoice":"disabled"})");
        open();
        settle(); // the connected folders resolved
    }
    IndexStore& store() { return *AppModelTestAccess::store(*model); }
    void refresh() {
        model->refresh();
        settle();
    }
    // Keeps the order of files(), so comparing with a literal list checks the sorting too: a
    // record with a larger number passed to record() comes first.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& file : *model->files())
            names.push_back(file.name);
        return names;
    }
};

TEST(AppModelLibrary, RefreshPublishesTheConnectedFoldersAndPurgesTheRest) {
    LibraryHarness h({"Docs"});
    const auto docs = h.roots[0];
    h.store().upsert(record(docs, "new.txt", 200));
    h.store().upsert(record(docs, "old.txt", 100));
    // Built with a trailing slash on the root, then given a plain path, so that only rootPath is
    // in the non-standard form.
    auto migrated = record(docs + "/", "moved.txt", 50);
    migrated.path = docs + "/moved.txt";
    h.store().upsert(migrated);
    // Lies under the home folder but in no connected one. With 300 it would head the list below if
    // the refresh let it through.
    h.store().upsert(record(h.home / "Gone", "orphan.txt", 300));

    h.refresh();
    EXPECT_EQ(h.names(), (std::vector<std::string>{"new.txt", "old.txt", "moved.txt"}));
    EXPECT_EQ(h.model->librarySummary()->itemCount, 3);
    const auto stored = h.store().allFiles();
    ASSERT_EQ(stored.size(), 3u); // the orphan left the index
    for (const auto& file : stored)
        EXPECT_EQ(file.rootPath, docs);       // and the root was written back in standard form
    EXPECT_EQ(h.model->results().size(), 3u); // the empty search lists the library
}

TEST(AppModelLibrary, RefreshFollowsIndexChangesAndSkipsUnchangedReads) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt", 100));
    h.refresh();
    const auto revision = h.model->filesRevision();

    h.refresh(); // nothing changed: the records are not published again
    EXPECT_EQ(h.model->filesRevision(), revision);

    h.store().upsert(record(h.roots[0], "b.txt", 200));
    h.refresh();
    EXPECT_EQ(h.names(), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(h.model->filesRevision(), revision + 1);

    // Without this the refresh would end at the unchanged index, as the second one did, and never
    // get to compare the lists.
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    int filesSignals = 0;
    QObject::connect(h.model.get(), &AppModel::filesChanged, [&] { ++filesSignals; });
    h.refresh(); // forced to read again: same list, counted but not announced
    EXPECT_EQ(h.model->filesRevision(), revision + 2);
    EXPECT_EQ(filesSignals, 0);
}

TEST(AppModelLibrary, OnlyTheNewestReadPublishes) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt"));
    h.model->refresh(); // first read waits on its revision query
    h.store().upsert(record(h.roots[0], "b.txt"));
    h.model->refresh(); // the second read supersedes it
    ASSERT_EQ(h.executor->pending(), 2u);
    // Runs the second read's query ahead of the first's, so the older read is the one to finish
    // late. Had both published, the revision would be 2.
    h.executor->runLast();
    h.settle();
    EXPECT_EQ(h.names().size(), 2u);
    EXPECT_EQ(h.model->filesRevision(), 1u); // the first read published nothing
}

TEST(AppModelLibrary, InvalidationAndMaintenanceDropReadsInFlight) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt"));
    h.model->refresh();
    // The read is queued but has not run. settle() still runs it, yet its result belongs to an
    // earlier generation, so a.txt is not published.
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    h.settle();
    EXPECT_TRUE(h.model->files()->empty());

    // A count above zero stands for an open maintenance window. The refresh then does not even
    // begin a read, which the unchanged read revision shows.
    AppModelTestAccess::maintenanceCount(*h.model) = 1;
    const auto reads = AppModelTestAccess::libraryReadRevision(*h.model);
    h.refresh();
    EXPECT_EQ(AppModelTestAccess::libraryReadRevision(*h.model), reads);
    EXPECT_TRUE(h.model->files()->empty());
}

TEST(AppModelLibrary, SelectionFollowsThePublishedLibrary) {
    LibraryHarness h({"Docs"});
    auto kept = record(h.roots[0], "kept.txt", 1, "old text");
    h.store().upsert(kept);
    h.store().upsert(record(h.roots[0], "gone.txt"));
    h.refresh();
    h.model->setSelectedFile(kept);
    h.model->setSelectedIDs({kept.path, h.roots[0] + "/gone.txt"});
    kept.content = "new text";
    h.store().upsert(kept);
    h.store().remove({h.roots[0] + "/gone.txt"});
    h.refresh();
    ASSERT_TRUE(h.model->selectedFile());
    EXPECT_EQ(h.model->selectedFile()->textLength, 8u); // the new record; its text is read apart
    std::optional<std::string> text;
    // The old and the new text are both 8 characters long, so it is this read, not the length,
    // that tells them apart.
    h.model->readText(kept.path).then([&](std::optional<std::string> read) { text = read; });
    h.settle();
    EXPECT_EQ(text, "new text");
    EXPECT_EQ(h.model->selectedIDs(), (std::set<std::string>{kept.path}));
}

TEST(AppModelLibrary, AStoreFailureIsShownOnlyWhileTheGenerationHolds) {
    LibraryHarness h({"Docs"});
    // A refresh that works first, so that a later error can only come from the broken index.
    h.refresh();
    test::breakIndex(h.dataDirectory);
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    h.model->refresh();
    // Makes the read just started out of date before it fails, so its failure is dropped. The
    // refresh further down has no such call after it, and its failure is shown.
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    h.settle();
    EXPECT_FALSE(h.model->errorMessage());

    h.refresh();
    ASSERT_TRUE(h.model->errorMessage());
    EXPECT_TRUE(h.model->errorMessage()->startsWith("Index database: "));
}

TEST(AppModelLibrary, StartUpReadsTheLibrary) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt"));
    h.home.createFile("Docs/a.txt", "kept on disk, so the start-up scan keeps it too");
    // The old model goes first, so that two models never have the same data directory open.
    h.model.reset();
    h.open(/*automaticallyScan=*/true);
    h.settle();
    EXPECT_EQ(h.model->files()->size(), 1u);
}

TEST(AppModelLibrary, ACancelledRefreshPublishesNothing) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt"));
    std::stop_source stop;
    h.model->refresh(stop.get_token());
    // The stop comes after the refresh was queued and before any of it ran. A cancelled read
    // counts as neither a result nor a failure, hence no error message.
    stop.request_stop();
    h.settle();
    EXPECT_TRUE(h.model->files()->empty());
    EXPECT_FALSE(h.model->errorMessage());
}

TEST(AppModelLibrary, WorksOnRealWorkerThreads) {
    LibraryHarness h({"Docs"});
    h.store().upsert(record(h.roots[0], "a.txt"));
    AppPlatform platform = h.platform();
    platform.executor = nullptr; // the thread-pool executor
    AppModel::Options options;
    options.dataDirectory = h.dataDirectory;
    options.automaticallyScan = false;
    h.model.reset();
    h.model = std::make_unique<AppModel>(platform, options);
    bool done = false;
    h.model->refresh().then([&] { done = true; });
    // Waits for the worker threads only; no timer is involved. The bound is in time, not in
    // rounds, so a loaded machine does not fail it.
    QElapsedTimer waited;
    waited.start();
    // settle() drives the harness's own executor, which this model does not use, so the loop
    // processes events itself. Each round is limited to 50 ms so that the total time is checked
    // regularly.
    while (!done && waited.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_EQ(h.model->files()->size(), 1u);
    EXPECT_EQ(h.model->results().size(), 1u);
}

} // namespace
} // namespace tamrel
