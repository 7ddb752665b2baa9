/*
 * Follows file actions from proposal to undo, against real files, a real scan and a real journal.
 * A proposal is prepared in the background and becomes visible as the proposed plan only after
 * settle(); nothing on disk changes until confirmPlan() is given that plan's id. Confirming holds
 * a maintenance window while it works, then the library is read again, so tests check that the
 * window count is back at 0 whether the plan ran or was refused. Refusals end up in the model's
 * error message, which stays until dismissed or replaced, so tests that check several in a row
 * clear it between steps.
 */
#include "actions/ActionJournal.h"
#include "actions/FileActionService.h"
#include "common/AtomicFile.h"
#include "common/Date.h"
#include "common/Digest.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "model/AppPlans.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;

// A connected folder "Docs" with real files, indexed by the real indexer, and a Trash of the
// test's own.
struct PlansHarness : ModelHarness {
    // As a member of the derived struct it is built after home, whose path it needs, and destroyed
    // before it.
    test::TrashHome trashHome{home / "xdg"};
    std::string docs;
    // a.txt and b.txt hold the same 10 bytes and so form the one duplicate group; c.txt has 11
    // bytes and matches neither. The files are written before the scan, which is what fills the
    // index and, through it, the library that file() searches.
    PlansHarness() {
        home.createFolder("xdg");
        docs = connect({"Docs"})[0];
        home.createFile("Docs/a.txt", "same words");
        home.createFile("Docs/b.txt", "same words");
        home.createFile("Docs/c.txt", "other words");
        open();
        model->folders()->rescan();
        settle();
    }
    FileRecord file(const std::string& name) {
        for (const auto& record : *model->files())
            if (record.name == name)
                return record.toFileRecord();
        // Marks the test as failed without ending it, so the caller goes on with an empty record.
        ADD_FAILURE() << name << " is not in the library";
        return {};
    }
    // An empty list means either that there is no plan or that the plan has no items; a test that
    // must tell these apart asks proposedPlan() itself.
    std::vector<std::string> plannedPaths() {
        std::vector<std::string> planned;
        if (model->plans()->proposedPlan())
            for (const auto& item : model->plans()->proposedPlan()->items)
                planned.push_back(item.sourcePath);
        return planned;
    }
    // Reads the journal file instead of the model's list, so it shows what was really written.
    std::size_t receiptsOnDisk() {
        return ActionJournal::read(paths::join(dataDirectory, "actions.json")).size();
    }
};

TEST(AppModelPlans, DuplicatesAreFoundOnceAndTrashedAroundTheKeptCopy) {
    PlansHarness h;
    h.model->findDuplicates();
    EXPECT_TRUE(h.model->isFindingDuplicates());
    // Taken after the first call and compared after the second: an unchanged count shows that the
    // second call queued nothing.
    const std::size_t queued = h.executor->pending();
    h.model->findDuplicates(); // already running
    EXPECT_EQ(h.executor->pending(), queued);
    h.settle();
    EXPECT_FALSE(h.model->isFindingDuplicates());
    ASSERT_EQ(h.model->duplicates().size(), 1u);
    // A copy, because the model's list is emptied later in this test while the group is still
    // needed for a proposal and for the expected message.
    const auto group = h.model->duplicates()[0];
    ASSERT_EQ(group.size(), 2u);
    EXPECT_TRUE(group[0].sha256());

    // The path to keep must be one of the group's own; otherwise no listed copy would be held back
    // from the Trash, and no plan is made.
    h.model->plans()->proposeDuplicateTrash(group, h.docs + "/elsewhere.txt"); // not in the group
    h.settle();
    EXPECT_FALSE(h.model->plans()->proposedPlan());

    // One path is kept and the rest are planned: with group[0] kept, group[1] is the only item and
    // group[0] is listed as retained.
    h.model->plans()->proposeDuplicateTrash(group, group[0].path);
    h.settle();
    EXPECT_EQ(h.plannedPaths(), std::vector<std::string>{group[1].path});
    ASSERT_EQ(h.model->plans()->proposedPlan()->retainedFiles.size(), 1u);
    EXPECT_EQ(h.model->plans()->proposedPlan()->retainedFiles[0].path, group[0].path);

    // The group still carries the hash of "same words", so the file on disk no longer matches it.
    // The proposal is refused, the earlier plan is gone too, and the outdated duplicate list is
    // dropped so that a new search is needed.
    h.home.createFile("Docs/b.txt", "changed words");
    h.model->plans()->proposeDuplicateTrash(group, group[0].path);
    h.settle();
    EXPECT_FALSE(h.model->plans()->proposedPlan());
    EXPECT_EQ(h.model->errorMessage(),
              QString::fromStdString("This file changed since duplicate analysis. Scan again: " +
                                     group[1].path));
    EXPECT_TRUE(h.model->duplicates().empty());
}

TEST(AppModelPlans, OnlyTheLatestProposalIsPublished) {
    PlansHarness h;
    // Both proposals are queued before either is prepared, so the order in which they finish can
    // be turned round below.
    h.model->plans()->proposeTrash({h.file("a.txt")});
    h.model->plans()->proposeTrash({h.file("c.txt")});
    ASSERT_EQ(h.executor->pending(), 2u);
    h.executor->runLast(); // the second plan is ready first
    test::deliver();
    // Now the older proposal for a.txt finishes. It must not replace the plan for c.txt that is
    // already published.
    h.settle();
    EXPECT_EQ(h.plannedPaths(), std::vector<std::string>{h.docs + "/c.txt"});
    EXPECT_EQ(h.model->plans()->proposedPlan()->title, "Move 1 file to Trash");
}

TEST(AppModelPlans, NothingIsPlannedWhileAWindowIsOpen) {
    PlansHarness h;
    // Opens a window by hand, with no operation behind it. Both requests must be turned away at
    // the start, not queued until the window closes.
    AppModelTestAccess::maintenanceCount(*h.model) = 1;
    h.model->plans()->proposeTrash({h.file("a.txt")});
    h.model->findDuplicates();
    h.settle();
    EXPECT_FALSE(h.model->plans()->proposedPlan());
    EXPECT_FALSE(h.model->isFindingDuplicates());
    AppModelTestAccess::maintenanceCount(*h.model) = 0;
}

TEST(AppModelPlans, VaultOriginalsMustLieInsideAConnectedFolder) {
    PlansHarness h;
    // An empty list is no mistake: it gives neither a plan nor an error.
    h.model->plans()->proposeVaultOriginalTrash({});
    EXPECT_FALSE(h.model->errorMessage());

    // Size and hash describe "same words", the 10 bytes of a.txt. The path is then the only thing
    // that differs between the refused proposal and the accepted one.
    VaultItem item;
    item.size = 10;
    const auto digest = Sha256::of("same words");
    item.sha256 = hex(digest);
    h.model->plans()->proposeVaultOriginalTrash(
        {{h.docs, item}}); // the folder itself is not inside
    h.settle();
    EXPECT_EQ(h.model->errorMessage(),
              "Your encrypted copies are saved. To remove originals outside your connected "
              "folders, use Files. Originals and files in Trash are not encrypted.");
    EXPECT_FALSE(h.model->plans()->proposedPlan());

    // An ordinary plan is put in place first to show that cancelling a vault review removes only a
    // plan that came from one.
    h.model->plans()->proposeTrash({h.file("c.txt")});
    h.settle();
    h.model->plans()->cancelVaultOriginalReview(); // an ordinary plan stays
    EXPECT_TRUE(h.model->plans()->proposedPlan());

    h.model->plans()->proposeVaultOriginalTrash({{h.docs + "/a.txt", item}});
    // True before settle(): the review is marked when it is proposed, not when its plan is ready.
    EXPECT_TRUE(h.model->plans()->isVaultOriginalReview());
    h.settle();
    EXPECT_EQ(h.plannedPaths(), std::vector<std::string>{h.docs + "/a.txt"});
    h.model->plans()->cancelVaultOriginalReview();
    EXPECT_FALSE(h.model->plans()->proposedPlan());
    EXPECT_FALSE(h.model->plans()->isVaultOriginalReview());
}

TEST(AppModelPlans, TheInstructionInterpreterKnowsTwoPhrases) {
    const QString refusal = QString::fromUtf8(
        "Supported plans: \u2018trash selected\u2019 or \u2018rename selected to "
        "filename.ext\u2019. Select files in the library first. Arbitrary AI commands and "
        "unattended actions are not enabled.");
    struct Case {
        const char* instruction;
        std::vector<std::string> selected; // names
        std::vector<std::string> planned;  // names
        std::optional<std::string> newName;
        std::optional<QString> error;
    };
    // The rows show the rules: case and outer spaces do not matter, a rename needs a new name and
    // exactly one selected file, and the new name keeps its capitals. An empty selection with a
    // valid phrase gets a message of its own, not the general refusal.
    const std::vector<Case> cases = {
        {"  TRASH SELECTED \n", {"a.txt", "c.txt"}, {"a.txt", "c.txt"}, {}, {}},
        {"move selected to trash", {"c.txt"}, {"c.txt"}, {}, {}},
        {"trash selected", {}, {}, {}, "Select between 1 and 500 files to review."},
        {"RENAME SELECTED TO New Name.TXT", {"c.txt"}, {"c.txt"}, "New Name.TXT", {}},
        {"rename selected to ", {"c.txt"}, {}, {}, refusal},
        {"rename selected to x.txt", {"a.txt", "c.txt"}, {}, {}, refusal},
        {"delete everything", {"c.txt"}, {}, {}, refusal},
    };
    PlansHarness h;
    for (const auto& c : cases) {
        std::set<std::string> ids;
        for (const auto& name : c.selected)
            ids.insert(h.docs + "/" + name);
        // Selection, plan and error live in the one model that all rows share, so each row has to
        // undo what the row before it left.
        h.model->setSelectedIDs(ids);
        h.model->dismissError();
        h.model->plans()->cancelVaultOriginalReview();
        h.model->plans()->proposeTrash(std::vector<FileRecord>{}); // clears the pending plan
        h.settle();
        // Dismissed again after settle(), because a message raised by the empty proposal would
        // otherwise be taken for the error of this row.
        h.model->dismissError();
        h.model->plans()->planAgent(QString::fromUtf8(c.instruction));
        h.settle();
        std::vector<std::string> planned;
        for (const auto& name : c.planned)
            planned.push_back(h.docs + "/" + name);
        std::vector<std::string> actual = h.plannedPaths(); // in library order
        // Sorted because the plan follows the library's order, so the names in a row's planned
        // list must be in alphabetical order.
        std::sort(actual.begin(), actual.end());
        EXPECT_EQ(actual, planned) << c.instruction;
        // A row without an error expects no message at all, not just a different one.
        EXPECT_EQ(h.model->errorMessage(), c.error) << c.instruction;
        if (c.newName) {
            ASSERT_TRUE(h.model->plans()->proposedPlan());
            EXPECT_EQ(
                paths::lastComponent(*h.model->plans()->proposedPlan()->items[0].destinationPath),
                *c.newName);
        }
    }
    // Selected paths that are not in the library fall back to the inspected file.
    h.model->setSelectedIDs({h.docs + "/gone.txt"});
    h.model->setSelectedFile(h.file("b.txt"));
    // Another accepted wording, besides the two in the table.
    h.model->plans()->planAgent("trash selected files");
    h.settle();
    EXPECT_EQ(h.plannedPaths(), std::vector<std::string>{h.docs + "/b.txt"});
}

TEST(AppModelPlans, ConfirmationExecutesTheReviewedPlanOnce) {
    PlansHarness h;
    h.model->plans()->proposeTrash({h.file("c.txt")});
    h.settle();
    // Copied, since the plan itself is gone as soon as it is confirmed.
    const std::string id = h.model->plans()->proposedPlan()->id;
    // An id that is not the proposed plan's is refused and leaves the plan in place, so the right
    // id can still confirm it.
    probe(h.model->plans()->confirmPlan("00000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(h.model->errorMessage(),
              "The reviewed plan changed. Review the current paths before confirming.");
    EXPECT_TRUE(h.model->plans()->proposedPlan());
    h.model->dismissError();

    // Both calls come before any queued work runs. The first takes the plan away at once, so the
    // second finds nothing to confirm and ends without an error; the single receipt below shows
    // that the file was moved once.
    auto first = probe(h.model->plans()->confirmPlan(id));
    auto second = probe(h.model->plans()->confirmPlan(id));
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(h.model->plans()->proposedPlan());
    h.settle();
    EXPECT_TRUE(first->done);
    EXPECT_FALSE(h.model->errorMessage());
    EXPECT_EQ(h.receiptsOnDisk(), 1u);
    EXPECT_FALSE(h.home.exists("Docs/c.txt"));
    ASSERT_EQ(h.model->plans()->actions().size(), 1u);
    EXPECT_EQ(AppModelTestAccess::maintenanceCount(*h.model), 0);
    EXPECT_EQ(h.model->files()->size(), 2u);
}

TEST(AppModelPlans, ARenamedFileReentersTheIndexAtTheNextScan) {
    PlansHarness h;
    // Holds back the scan that would follow the rename. That separates the two effects: the old
    // name leaves the index with the action itself, the new name comes in only with a scan.
    h.model->folders()->pauseIndexing();
    h.model->plans()->proposeRename(h.file("c.txt"), "d.txt");
    h.settle();
    probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
    h.settle();
    std::vector<std::string> indexed;
    for (const auto& record : h.store().allFiles())
        indexed.push_back(record.name);
    EXPECT_EQ(std::count(indexed.begin(), indexed.end(), "c.txt"), 0);
    EXPECT_EQ(std::count(indexed.begin(), indexed.end(), "d.txt"), 0); // paused: not yet
    // The same call switches both ways: the first one paused, this one resumes and starts the scan
    // that finds d.txt.
    h.model->folders()->pauseIndexing();                               // resume
    h.settle();
    EXPECT_EQ(h.file("d.txt").path, h.docs + "/d.txt");
}

// The lists hear which files a plan sent to the Trash before the library is read again; a
// rename sends nothing there and tells nothing.
TEST(AppModelPlans, TrashedFilesAreToldBeforeTheLibraryIsReadAgain) {
    PlansHarness h;
    std::vector<std::pair<std::set<std::string>, quint64>> told;
    QObject::connect(h.model->plans(), &AppPlans::filesTrashed, h.model.get(),
                     [&](const std::set<std::string>& paths) {
                         // Records the library revision at the moment of the signal, which is what
                         // shows the order: equal to the earlier value means that the library had
                         // not been read again yet.
                         told.emplace_back(paths, h.model->filesRevision());
                     });
    const quint64 before = h.model->filesRevision();
    h.model->plans()->proposeTrash({h.file("a.txt"), h.file("c.txt")});
    h.settle();
    probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
    h.settle();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, (std::set<std::string>{h.docs + "/a.txt", h.docs + "/c.txt"}));
    EXPECT_EQ(told[0].second, before);
    EXPECT_GT(h.model->filesRevision(), before);

    h.model->plans()->proposeRename(h.file("b.txt"), "d.txt");
    h.settle();
    probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
    h.settle();
    // Still the one entry from the Trash plan, so the rename sent no signal.
    EXPECT_EQ(told.size(), 1u);
}

TEST(AppModelPlans, AnExpiredPlanIsRefusedAndTheWindowStillCloses) {
    PlansHarness h;
    h.model->plans()->proposeTrash({h.file("a.txt")});
    h.settle();
    // A reference to the model's own plan, so the change below alters the plan that will be
    // confirmed.
    auto& plan = AppModelTestAccess::proposedPlan(*h.model);
    // Makes the plan 900 seconds old. Only the monotonic time is moved, so it is this clock that
    // the expiry goes by, and a change of the wall clock does not matter.
    plan->monotonicCreatedAt = monotonicSeconds() - 900;
    h.model->folders()->rescan(); // a scan runs: the confirmation stops it first
    probe(h.model->plans()->confirmPlan(plan->id));
    h.settle();
    EXPECT_EQ(h.model->errorMessage(), "The plan expired. Review a fresh plan.");
    // A refusal has to clean up like a success: the file stays, the window closes, indexing is no
    // longer running and all three files are still listed.
    EXPECT_TRUE(h.home.exists("Docs/a.txt"));
    EXPECT_EQ(AppModelTestAccess::maintenanceCount(*h.model), 0);
    EXPECT_FALSE(h.model->folders()->isIndexing());
    EXPECT_EQ(h.model->files()->size(), 3u);
}

TEST(AppModelPlans, ARefusedUndoIsShown) {
    PlansHarness h;
    const auto before = h.model->plans()->actions().size();
    // Only the id is set, and the journal has no action with it, so there is nothing to restore.
    // The error is shown and the list of actions keeps its length.
    ActionReceipt unknown;
    unknown.id = "00000000-0000-0000-0000-000000000001";
    probe(h.model->plans()->undo(unknown));
    h.settle();
    EXPECT_EQ(h.model->errorMessage(), "No restorable action was found.");
    EXPECT_EQ(h.model->plans()->actions().size(), before);
}

// An Undo that meets a full disk says which disk, in words.
TEST(AppModelPlans, AnUndoOnAFullDiskSaysWhichDiskIsFull) {
    PlansHarness h;
    h.model->plans()->proposeTrash({h.file("a.txt")});
    h.settle();
    probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
    h.settle();
    // Without a file that really went to the Trash, the undo below would have nothing to restore
    // and would fail for another reason.
    ASSERT_FALSE(h.home.exists("Docs/a.txt"));
    ASSERT_EQ(h.model->plans()->actions().size(), 1u);
    FileActionService* service = AppModelTestAccess::actionService(*h.model);
    ASSERT_NE(service, nullptr);
    // Held in a local that the hook captures by reference, so the undo has to finish inside this
    // test.
    const std::string journal = service->journalPath();
    // The error carries the journal's path, which lies in the data directory. That is how the
    // message can name the disk with the app's data and not the one with the user's file.
    service->setHooks({.beforeRestore = [&](const ActionEntry&) {
        // As the journal's line before the file moves back meets the end of the disk.
        throwSystemError(journal, ENOSPC);
    }});
    probe(h.model->plans()->undo(h.model->plans()->actions().front()));
    h.settle();
    EXPECT_EQ(h.model->errorMessage(), "The disk that holds Tamrel\u2019s data is full. Free "
                                       "some space on that disk, then try again.");
    // The hook throws before the move back, so the file is still in the Trash and not at its old
    // place.
    EXPECT_FALSE(h.home.exists("Docs/a.txt"));
}

} // namespace
} // namespace tamrel
