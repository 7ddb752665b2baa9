/*
 * Runs plans through the file action service and checks three things against each other: the
 * receipt returned, the files on disk and the journal as a fresh service reads it. A test makes a
 * plan, may then change files, clocks or the plan itself, and executes it with the confirmed
 * identifier and the connected folders. Refusals found before the run throw and leave no receipt,
 * while a failure during the run ends in a receipt that carries an error. Hooks set on the service
 * let a test interfere at an exact moment: the first is called before a file moves, the second
 * after it, with the new path.
 */
#include "ActionTestFixture.h"
#include "common/AtomicFile.h"
#include "common/Digest.h"
#include "common/Json.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <system_error>

namespace tamrel::test {
namespace {

// Expected when the folders given to execute do not contain the planned file.
const std::string kOutside =
    "Only files inside currently authorized folders can be changed. Symbolic links are excluded.";

class ExecutionTest : public ActionTest {
protected:
    // The records carry no digest, and there is no new name because only a rename needs one.
    ActionPlan trashPlan(FileActionService& service, const std::vector<std::string>& paths) {
        return service.plan(records(paths), FileOperation::trash, std::nullopt, roots());
    }

    // The receipts in the journal file, read by a fresh service.
    std::vector<ActionReceipt> journalOnDisk() {
        // Reads through a new service, so the result comes from what was saved and not from the
        // memory of the service under test.
        return FileActionService(journal, clockFunctions()).history();
    }
};

TEST_F(ExecutionTest, TrashPlanMovesEachFileAndRecordsWhereItWent) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("sub/b.txt", "bravo");
    ActionPlan plan = trashPlan(*service, {a, b});
    // Separates the time of execution from the time of planning, so that the date check below can
    // tell them apart. Ten seconds are far below the age limit of 900.
    clock->wall += 10;
    ActionReceipt receipt = service->execute(plan, plan.id, roots());

    EXPECT_EQ(receipt.id, plan.id);
    EXPECT_EQ(receipt.title, "Move 2 files to Trash");
    EXPECT_EQ(receipt.date, clock->wall);
    EXPECT_FALSE(receipt.error);
    EXPECT_FALSE(receipt.undone);
    ASSERT_EQ(receipt.entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ActionEntry& entry = receipt.entries[i];
        EXPECT_EQ(entry.originalPath, plan.items[i].sourcePath);
        // The path inside the Trash is taken from the receipt and not assumed, since only its
        // folder is checked here. The matching .trashinfo file must bear the same name.
        EXPECT_EQ(paths::parent(entry.currentPath), trashFiles);
        EXPECT_EQ(entry.operation, FileOperation::trash);
        EXPECT_EQ(entry.snapshot, plan.items[i].snapshot); // a rename keeps the file's identity
        EXPECT_FALSE(entry.restored);
        EXPECT_FALSE(entry.bookmark);
        EXPECT_FALSE(exists(entry.originalPath));
        EXPECT_TRUE(
            exists(trashInfo + "/" + paths::lastComponent(entry.currentPath) + ".trashinfo"));
    }
    EXPECT_EQ(readFile(receipt.entries[1].currentPath), "bravo");
    // Memory and disk must hold the same receipt, field for field.
    EXPECT_EQ(service->history(), std::vector<ActionReceipt>{receipt});
    EXPECT_EQ(journalOnDisk(), std::vector<ActionReceipt>{receipt});
}

TEST_F(ExecutionTest, RenamePlanGivesTheFileItsNewName) {
    auto service = makeService();
    std::string source = file("draft.txt", "text");
    // The new name is given without a folder; the file stays in the folder it was in.
    ActionPlan plan = service->plan(records({source}), FileOperation::rename, "final.txt", roots());
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].currentPath, root + "/final.txt");
    EXPECT_EQ(receipt.entries[0].operation, FileOperation::rename);
    EXPECT_EQ(dir.read("root/final.txt"), "text");
    EXPECT_FALSE(exists(source));
}

// Every refusal here must come before anything is recorded: after all cases there is no history,
// no journal file, and the planned file is still in place.
TEST_F(ExecutionTest, PreconditionsRefuseBeforeAnyReceipt) {
    auto service = makeService();
    std::string a = file("a.txt");
    ActionPlan plan = trashPlan(*service, {a});

    // `arrange` changes a copy of the plan or the confirmed identifier; `disconnected` swaps the
    // folders passed to execute for one that does not hold the file.
    struct Case {
        std::string name;
        std::function<void(ActionPlan&, std::string& confirmed)> arrange;
        std::string expected;
        bool disconnected = false;
    };
    // An age of exactly 900 seconds already counts as expired. In the case of the clock set back,
    // the wall age is minus 3600 seconds and looks fresh, so the monotonic age of 900 must expire
    // the plan. Without a monotonic stamp the plan is refused even though its wall age is zero.
    const std::vector<Case> cases = {
        {"other identifier", [](ActionPlan&, std::string& id) { id = newUuid(); },
         "This exact plan must be confirmed before execution."},
        {"900 seconds old", [&](ActionPlan& p, std::string&) { p.createdAt -= 900; },
         "The plan expired. Review a fresh plan."},
        {"wall clock set back",
         [&](ActionPlan& p, std::string&) {
             p.createdAt += 3600; // the wall clock now reads an hour earlier than at planning
             *p.monotonicCreatedAt -= 900;
         },
         "The plan expired. Review a fresh plan."},
        {"no monotonic stamp", [&](ActionPlan& p, std::string&) { p.monotonicCreatedAt.reset(); },
         "The plan expired. Review a fresh plan."},
        {"folder disconnected", [](ActionPlan&, std::string&) {}, kOutside, true},
    };
    for (const Case& test : cases) {
        // Each case starts from an untouched copy. The plan keeps its identifier throughout, and a
        // refused attempt does not use it up, or later cases would report a plan already executed.
        ActionPlan changed = plan;
        std::string confirmed = plan.id;
        test.arrange(changed, confirmed);
        std::vector<std::string> givenRoots =
            test.disconnected ? std::vector<std::string>{dir / "other"} : roots();
        EXPECT_EQ(refusal([&] { service->execute(changed, confirmed, givenRoots); }), test.expected)
            << test.name;
    }
    EXPECT_TRUE(service->history().empty());
    EXPECT_FALSE(exists(journal));
    EXPECT_TRUE(exists(a));
}

TEST_F(ExecutionTest, PlanAgeLimitIsStrict) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    ActionPlan young = trashPlan(*service, {a});
    ActionPlan old = trashPlan(*service, {b});
    // Both stamps are moved back, so the two clocks agree on the age.
    old.createdAt -= 0.1;
    *old.monotonicCreatedAt -= 0.1;
    clock->wall += 899.9;
    clock->monotonic += 899.9;
    EXPECT_EQ(refusal([&] { service->execute(old, old.id, roots()); }),
              "The plan expired. Review a fresh plan.");
    EXPECT_NO_THROW(service->execute(young, young.id, roots()));
}

TEST_F(ExecutionTest, PlanFromTheFutureRunsWhileTheMonotonicAgeIsShort) {
    auto service = makeService();
    std::string a = file("a.txt");
    ActionPlan plan = trashPlan(*service, {a});
    // The plan seems to be made 5000 seconds ahead of the wall clock, as after that clock was set
    // back. Its monotonic age is zero, which must be enough to let it run.
    plan.createdAt += 5000;
    EXPECT_FALSE(service->execute(plan, plan.id, roots()).error);
}

// Covers two ways a plan can be used up: completed and then undone, and stopped by an error.
// Neither may run a second time.
TEST_F(ExecutionTest, AnyPlanRunsOnlyOnce) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    ActionPlan completeThenUndone = trashPlan(*service, {a});
    ActionPlan stopped = trashPlan(*service, {b});
    service->execute(completeThenUndone, completeThenUndone.id, roots());
    // Undo puts the file back, so the refusal below cannot be blamed on a missing file; it must
    // come from the identifier.
    service->undo(completeThenUndone.id, roots());
    // Removes the file just before its move, after the checks made ahead of the run, so that
    // execute returns a receipt with an error instead of throwing.
    service->setHooks({[&](const PlannedFileAction&) { ::unlink(b.c_str()); }, {}});
    EXPECT_TRUE(service->execute(stopped, stopped.id, roots()).error);
    // Clears the hooks so that they play no part in the calls that follow.
    service->setHooks({});

    for (const ActionPlan* plan : {&completeThenUndone, &stopped})
        EXPECT_EQ(refusal([&] { service->execute(*plan, plan->id, roots()); }),
                  "This plan has already been executed.");
    // A fresh service reading the same journal refuses them too.
    auto reopened = makeService();
    // The new service knows the identifier only from the journal, so a stopped run must have been
    // saved as well.
    EXPECT_EQ(refusal([&] { reopened->execute(stopped, stopped.id, roots()); }),
              "This plan has already been executed.");
}

TEST_F(ExecutionTest, FileEditedAfterPlanningIsRefusedBeforeAnyChange) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    ActionPlan plan = trashPlan(*service, {a, b});
    // The new contents have the same length, so the size alone would not reveal the edit. The
    // changed file is the second of the plan, yet the first must not move: all files are checked
    // before any change.
    dir.createFile("root/b.txt", "BRAVO");
    EXPECT_EQ(refusal([&] { service->execute(plan, plan.id, roots()); }),
              "File changed since review: " + b + ". Create a fresh plan.");
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(journal));
    EXPECT_TRUE(service->history().empty());
}

TEST_F(ExecutionTest, ModificationDateMovedByHalfAMicrosecondCountsAsUnchanged) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    // The first element is the access time and the second the modification time. Fixed values make
    // the distance between the two states exact, whatever the real clock reads.
    struct timespec times[2] = {{1'700'000'000, 100'000'000}, {1'700'000'000, 100'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    ActionPlan plan = trashPlan(*service, {a});
    // 500 nanoseconds, half a microsecond, added to the modification time alone. The snapshot
    // comparison must tolerate this much, or the run would be refused as changed since review.
    times[1].tv_nsec += 500;
    ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    EXPECT_FALSE(receipt.error);
    EXPECT_EQ(receipt.entries.size(), 1u);
}

TEST_F(ExecutionTest, RenameDestinationTakenOrInAnotherFolderIsRefused) {
    auto service = makeService();
    std::string source = file("draft.txt");
    ActionPlan plan = service->plan(records({source}), FileOperation::rename, "final.txt", roots());
    ActionPlan otherFolder = plan;
    // The source and the name stay the same, and only the folder differs. That folder is created
    // next, so the refusal cannot be due to its absence.
    otherFolder.items[0].destinationPath = root + "/sub/final.txt";
    dir.createFolder("root/sub");
    EXPECT_EQ(refusal([&] { service->execute(otherFolder, otherFolder.id, roots()); }),
              "Rename destination changed or already exists.");
    file("final.txt", "someone else's");
    // Runs the unaltered plan under the identifier already refused above. The answer concerns the
    // destination, which shows that the earlier refusal did not mark the plan as executed.
    EXPECT_EQ(refusal([&] { service->execute(plan, plan.id, roots()); }),
              "Rename destination changed or already exists.");
    EXPECT_EQ(dir.read("root/final.txt"), "someone else's");
    EXPECT_TRUE(exists(source));
}

TEST_F(ExecutionTest, DestinationAppearingJustBeforeTheMoveIsNeverOverwritten) {
    auto service = makeService();
    std::string source = file("draft.txt", "mine");
    ActionPlan plan = service->plan(records({source}), FileOperation::rename, "final.txt", roots());
    // Creates the destination after the checks made ahead of the run have passed, so the move
    // itself must refuse to replace an existing file.
    service->setHooks({[&](const PlannedFileAction&) { file("final.txt", "theirs"); }, {}});
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    // A failure at this point is reported in the receipt and not thrown. It counts zero completed
    // actions and has no entries, and both files keep their contents.
    ASSERT_TRUE(receipt.error);
    EXPECT_EQ(*receipt.error,
              "Stopped after 0 completed file actions: " + source + ": File exists");
    EXPECT_TRUE(receipt.entries.empty());
    EXPECT_EQ(dir.read("root/final.txt"), "theirs");
    EXPECT_EQ(dir.read("root/draft.txt"), "mine");
}

TEST_F(ExecutionTest, FailureOfTheSecondOfThreeStopsTheRunAndIsJournaled) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    std::string c = file("c.txt", "charlie");
    ActionPlan plan = trashPlan(*service, {a, b, c});
    // "b" disappears while "a" is being handled. It was still there for the checks ahead of the
    // run, so the loss is noticed only when its own turn comes.
    service->setHooks({[&](const PlannedFileAction& item) {
                           if (item.sourcePath == a)
                               ::unlink(b.c_str());
                       },
                       {}});
    ActionReceipt receipt = service->execute(plan, plan.id, roots());

    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].originalPath, a);
    ASSERT_TRUE(receipt.error);
    // The count covers finished moves only: "a" went to the Trash, "b" failed and "c" was not
    // tried. The receipt with its one entry and its error must also be what the journal holds.
    EXPECT_EQ(*receipt.error, "Stopped after 1 completed file actions: This file is not "
                              "available locally. No content was read.");
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(dir.read("root/c.txt"), "charlie");
    EXPECT_EQ(journalOnDisk(), std::vector<ActionReceipt>{receipt});
}

TEST_F(ExecutionTest, KeptCopyEditedDuringExecutionStopsBeforeTheNextItem) {
    auto service = makeService();
    // The digest of the contents shared by all three files, given to each record so that the plan
    // can treat them as duplicates.
    const std::string digest = hex(Sha256::of("same"));
    std::string keeper = file("keep.txt", "same");
    std::string first = file("first.txt", "same");
    std::string second = file("second.txt", "same");
    // The last argument names the copy to keep. The service must look at it again during the run,
    // since moving the remaining duplicates is justified only while that copy is intact.
    ActionPlan plan =
        service->plan({record(first, digest), record(second, digest)}, FileOperation::trash,
                      std::nullopt, roots(), {record(keeper, digest)});
    // The keeper is edited while the first duplicate is being handled. That one still moves; the
    // change must be noticed before the second.
    service->setHooks({[&](const PlannedFileAction& item) {
                           if (item.sourcePath == first)
                               file("keep.txt", "edited");
                       },
                       {}});
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    EXPECT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.error, "Stopped after 1 completed file actions: The retained copy changed "
                             "or disappeared. No further duplicates will be moved.");
    EXPECT_TRUE(exists(second));
}

TEST_F(ExecutionTest, MovedFileThatCannotBeReadAtItsNewPlaceIsStillRecorded) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    ActionPlan plan = trashPlan(*service, {a, b});
    std::string movedTo;
    // The second hook runs once the file is in the Trash. Moving it away again makes the service
    // fail to read it at its new path, although the move did happen.
    service->setHooks({{}, [&](const PlannedFileAction&, const std::string& newPath) {
                           movedTo = newPath;
                           ::rename(newPath.c_str(), (dir / "gone").c_str());
                       }});
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    // The entry must not be dropped, because the file has left its original place. With no fresh
    // snapshot to be had, the one from the plan is recorded, and the run stops before "b".
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].currentPath, movedTo);
    EXPECT_EQ(receipt.entries[0].snapshot, plan.items[0].snapshot);
    EXPECT_EQ(receipt.error, "Stopped after 1 completed file actions: File is unavailable "
                             "locally or is a symbolic link.");
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(journalOnDisk(), std::vector<ActionReceipt>{receipt});
}

TEST_F(ExecutionTest, PlanWithoutItemsWritesAnEmptyReceipt) {
    auto service = makeService();
    // Built by hand, without the planner. The identifier and both time stamps have to be filled
    // in, or the plan would be refused as unconfirmed or expired.
    ActionPlan plan;
    plan.id = newUuid();
    plan.title = "Nothing";
    plan.createdAt = clock->wall;
    plan.monotonicCreatedAt = clock->monotonic;
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    EXPECT_TRUE(receipt.entries.empty());
    EXPECT_FALSE(receipt.error);
    EXPECT_EQ(journalOnDisk(), std::vector<ActionReceipt>{receipt});
    // The receipt exists, but it has no entries, so an undo has nothing to act on and must say so.
    EXPECT_EQ(refusal([&] { service->undo(plan.id, roots()); }),
              "This action has no completed files to restore.");
}

TEST_F(ExecutionTest, FailedFirstSaveChangesNoFileButBlocksThePlan) {
    auto service = makeService();
    std::string a = file("a.txt");
    ActionPlan plan = trashPlan(*service, {a});
    // A folder with contents where the journal should be: the atomic replacement fails.
    dir.createFile("data/Tamrel/actions.json/occupied");
    // The failed save reaches the caller as an exception, and it has to happen before the first
    // move, as the file still in place shows.
    EXPECT_THROW(service->execute(plan, plan.id, roots()), std::system_error);
    EXPECT_TRUE(exists(a));
    // The identifier was remembered although nothing reached the disk, so trying again needs a new
    // plan.
    EXPECT_EQ(refusal([&] { service->execute(plan, plan.id, roots()); }),
              "This plan has already been executed.");
}

TEST_F(ExecutionTest, PlanWhoseFirstSaveFailedIsNeverListedAsCompleted) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    ActionPlan failed = trashPlan(*service, {a});
    const std::string obstacle = dir.createFile("data/Tamrel/actions.json/occupied");
    EXPECT_THROW(service->execute(failed, failed.id, roots()), std::system_error);
    // Memory keeps the failed receipt. Without an error it would look like a completed run, so it
    // must carry the text for zero completed actions. Only the start is compared, as the rest
    // depends on the failure.
    ASSERT_EQ(service->history().size(), 1u);
    const std::string stopped = "Stopped after 0 completed file actions: ";
    EXPECT_TRUE(service->history().front().error.value_or("").starts_with(stopped));

    // The next save writes the list whole, the failed receipt included: it must carry its error.
    ASSERT_EQ(::unlink(obstacle.c_str()), 0);
    ASSERT_EQ(::rmdir(journal.c_str()), 0);
    ActionPlan next = trashPlan(*service, {b});
    EXPECT_FALSE(service->execute(next, next.id, roots()).error);
    std::vector<ActionReceipt> saved = journalOnDisk();
    ASSERT_EQ(saved.size(), 2u);
    // The newest receipt comes first, so the earlier, failed one is at position 1.
    EXPECT_EQ(saved[1].id, failed.id);
    EXPECT_TRUE(saved[1].entries.empty());
    EXPECT_TRUE(saved[1].error.value_or("").starts_with(stopped));
    EXPECT_TRUE(exists(a));
}

TEST_F(ExecutionTest, ConfirmedIdentifierMayBeGivenInLowerCase) {
    auto service = makeService();
    std::string a = file("a.txt");
    ActionPlan plan = trashPlan(*service, {a});
    std::string lower = plan.id;
    // The identifier is compared without regard to case. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(service->execute(plan, lower, roots()).error);
}

TEST_F(ExecutionTest, OtherCallsWaitUntilTheExecutionHasFinished) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    ActionPlan plan = trashPlan(*service, {a, b});
    // Declared outside the hook on purpose. The destructor of a future from std::async waits for
    // its task; inside the hook it would wait for the history call, which in turn waits for
    // execute to finish, and neither could go on.
    std::future<std::vector<ActionReceipt>> history;
    bool waitedDuringExecution = false;
    service->setHooks(
        {[&](const PlannedFileAction& item) {
             if (item.sourcePath != a)
                 return;
             // Asks for the history on another thread while execute is still inside the hook. A
             // timeout after 100 milliseconds shows that the call is being held back.
             history = std::async(std::launch::async, [&] { return service->history(); });
             waitedDuringExecution =
                 history.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout;
         },
         {}});
    // Once execute has returned, the waiting call can finish, and its result is collected below.
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    EXPECT_TRUE(waitedDuringExecution);
    // The history read saw the finished receipt, never one half built.
    EXPECT_EQ(history.get(), std::vector<ActionReceipt>{receipt});
}

} // namespace
} // namespace tamrel::test
