/*
 * Takes one library through its whole life without a window, using the model, its folder and plan
 * objects, a real index and real files in a temporary home. The steps share that state and each
 * builds on what the one before left behind, so they cannot be reordered. The model queues its
 * work and settle() lets it run: checks made before settle() see work in progress, checks after it
 * see the outcome. Outcomes are read from the model, the index store, the files on disk and the
 * saved JSON, so that a screen that looks right cannot hide a missing write.
 */
#include "actions/ActionJournal.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;

// Sorted, so the answer does not depend on the order in which the store lists its records.
std::vector<std::string> indexedPaths(IndexStore& store) {
    std::vector<std::string> found;
    for (const auto& record : store.allFiles())
        found.push_back(record.path);
    std::sort(found.begin(), found.end());
    return found;
}

// The whole road headless: connect, index, search, trash with review, undo, reset, disconnect.
TEST(AppModelScenario, ConnectIndexSearchTrashUndoResetAndDisconnect) {
    ModelHarness h;
    test::TrashHome trashHome(h.home / "xdg");
    h.home.createFolder("xdg");
    const std::string projects = h.home.createFolder("Projects");
    const std::string budget = h.home.createFile("Projects/budget.txt", "quarterly budget figures");
    const std::string notes = h.home.createFile("Projects/notes.md", "meeting notes");
    const std::string draft = h.home.createFile("Projects/sub/draft.txt", "draft of a letter");
    auto& model = h.open();

    // Connect through the chooser; the new folder is indexed with the real indexer.
    model.folders()->presentFolderPicker(std::nullopt, false);
    h.picker->completion(std::vector<std::string>{projects});
    // Answering the chooser only queues the indexing, so the busy flag can be seen here before
    // settle() runs the work.
    EXPECT_TRUE(model.folders()->isIndexing());
    h.settle();
    EXPECT_FALSE(model.folders()->isIndexing());
    const auto indexed = indexedPaths(h.store());
    for (const auto& path : {budget, notes, draft})
        EXPECT_NE(std::find(indexed.begin(), indexed.end(), path), indexed.end()) << path;
    // The expected text is built from the model's own file count, which ties the message to the
    // list on screen rather than to a fixed number.
    EXPECT_EQ(model.statusMessage(),
              QString::number(model.files()->size()) + QStringLiteral(" files indexed locally"));
    EXPECT_EQ(model.folders()->connectionMessage(), "Connected folders are up to date.");

    // Search.
    model.setQuery("budget");
    model.search();
    h.settle();
    // Of the three files only budget.txt holds the word, in its name and in its text, so exactly
    // one result is expected.
    ASSERT_EQ(model.results().size(), 1u);
    EXPECT_EQ(model.results()[0].path, budget);

    // Plan, review and confirm moving one file to the Trash.
    model.plans()->proposeTrash({model.results()[0]});
    h.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    EXPECT_EQ(model.plans()->proposedPlan()->title, "Move 1 file to Trash");
    // Copied before confirming, because the journal entry is matched against this id once the plan
    // has been carried out.
    const std::string planID = model.plans()->proposedPlan()->id;
    auto confirming = probe(model.plans()->confirmPlan(planID));
    h.settle();
    EXPECT_TRUE(confirming->done);
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(h.home.exists("Projects/budget.txt"));
    EXPECT_TRUE(h.home.exists("xdg/Trash/files/budget.txt"));
    EXPECT_TRUE(h.home.exists("xdg/Trash/info/budget.txt.trashinfo"));
    // Read from disk and not from the model: this shows that the receipt was really written.
    const std::vector<ActionReceipt> journal =
        ActionJournal::read(h.dataDirectory + "/actions.json");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].id, planID);
    EXPECT_EQ(journal[0].entries[0].originalPath, budget);
    EXPECT_FALSE(journal[0].undone);
    auto afterTrash = indexedPaths(h.store());
    EXPECT_EQ(std::find(afterTrash.begin(), afterTrash.end(), budget), afterTrash.end());
    ASSERT_EQ(model.plans()->actions().size(), 1u);

    // Undo: the file comes back and is indexed again.
    probe(model.plans()->undo(model.plans()->actions()[0]));
    h.settle();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(h.home.read("Projects/budget.txt"), "quarterly budget figures");
    EXPECT_FALSE(h.home.exists("xdg/Trash/info/budget.txt.trashinfo"));
    auto afterUndo = indexedPaths(h.store());
    EXPECT_NE(std::find(afterUndo.begin(), afterUndo.end(), budget), afterUndo.end());
    ASSERT_EQ(model.plans()->actions().size(), 1u);
    // Undo marks the receipt and does not remove it, so the history still counts one action.
    EXPECT_TRUE(model.plans()->actions()[0].undone);

    // Reset: the index and the screens empty, indexing paused until resumed.
    probe(model.resetIndex());
    h.settle();
    EXPECT_TRUE(h.store().allFiles().empty());
    EXPECT_TRUE(model.files()->empty());
    EXPECT_TRUE(model.folders()->isPaused());
    EXPECT_EQ(model.statusMessage(), "Index cleared \u00b7 resume to rebuild");
    // The call works as a toggle: the reset left indexing paused, so here it resumes and the index
    // is rebuilt.
    model.folders()->pauseIndexing();
    h.settle();
    EXPECT_FALSE(h.store().allFiles().empty());

    // Disconnect: the folder's rows are purged and the grant is gone from the settings.
    model.folders()->removeRoot(model.folders()->roots()[0]);
    h.settle();
    EXPECT_TRUE(h.store().allFiles().empty());
    EXPECT_TRUE(model.files()->empty());
    EXPECT_TRUE(model.folders()->roots().empty());
    EXPECT_TRUE(Json::parse(h.readPreferences())["roots"].empty());
    EXPECT_EQ(model.statusMessage(), "Folder access removed \u00b7 0 files remain indexed");
    EXPECT_TRUE(h.home.exists("Projects/budget.txt")); // nothing happens to the folder itself
}

} // namespace
} // namespace tamrel
