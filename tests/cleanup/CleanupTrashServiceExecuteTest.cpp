/*
 * Runs reviewed cleanup plans against real files in a temporary home and checks what reaches the
 * Trash, the receipt and the journal. A plan from prepare is handed to execute, which checks it,
 * saves a receipt, and then for each item records the destination, moves the item and records the
 * result. A failure before the first save throws with nothing moved; a later one ends the run and
 * comes back as a receipt whose error tells how far it got. Tests reach these points through a
 * replaceable mover, a wrapped journal writer, a stop token and hand-moved clocks. Reading the
 * journal through a fresh service separates what is on disk from what the running service
 * remembers.
 */
#include "CleanupTrashServiceFixture.h"
#include "cleanup/CleanupJournal.h"
#include "cleanup/CleanupPolicy.h"
#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/DamagedFile.h"
#include "platform/Trash.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <system_error>

namespace tamrel::test {
namespace {

using Execute = CleanupTrashServiceTest;

// Expected whenever the plan handed in is not exactly the one awaiting execution: another
// identifier, an altered copy, a plan that already ran, or one replaced by a newer review.
constexpr const char* kConfirmExact =
    "Review and confirm this exact cleanup plan before moving files.";
// Starts with a space because it is appended to the sentence saying why the run stopped. It
// follows even when no move was completed.
constexpr const char* kRestore = " Use the Trash in Files to restore moved files.";

// SetUp points XDG_DATA_HOME at xdg-data inside the temporary folder, so this is where the real
// mover puts files during a test.
std::string trashFolder(const TempDir& dir) {
    return dir / "xdg-data/Trash";
}

// A mover that fails the way a file system does.
std::string failingMove(const std::string& path, const CleanupMoveIntent&) {
    // The path given here comes back as the context of the stop, so the receipt reads as the path,
    // a colon and the system's text for EIO.
    throw SystemError(EIO, path);
}

// Lets a test wrap the production move and add a fault or a side effect around it while the file
// still really reaches the Trash.
std::string realMove(const std::string& path, const CleanupMoveIntent& intent) {
    return CleanupTrashService::moveToTrash(path, intent);
}

TEST_F(Execute, MovesEveryItemToTheTrashAndJournalsTheRun) {
    std::string a = oldDownload("a.zip", "alpha");
    // The space and the percent sign make the name differ from its encoded form, so the Path line
    // checked below proves the encoding.
    std::string b = oldDownload("b b%.zip", "bravo");
    auto service = makeService();
    CleanupPlan plan = prepare(*service, {a, b});
    // Both clocks advance together, which keeps the plan fresh at 60 seconds old. The receipt's
    // date is then compared with the later time, so it must be that of the run and not of the
    // review.
    wall += 60;
    monotonic += 60;
    CleanupReceipt receipt = execute(*service, plan);

    EXPECT_EQ(receipt.id, plan.id);
    EXPECT_EQ(receipt.title, plan.title);
    EXPECT_EQ(receipt.date, wall);
    EXPECT_EQ(receipt.rootPath, home());
    EXPECT_EQ(receipt.rootPaths, std::vector<std::string>{home()});
    EXPECT_FALSE(receipt.error);
    EXPECT_FALSE(receipt.undone);
    ASSERT_EQ(receipt.entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CleanupActionEntry& entry = receipt.entries[i];
        const CleanupPlannedItem& item = plan.items[i];
        EXPECT_EQ(entry.originalPath, item.sourcePath);
        // Only the folder is compared, because the name inside the Trash is the mover's choice and
        // may differ from the original when that name is taken.
        EXPECT_EQ(std::filesystem::path(entry.currentPath).parent_path(),
                  trashFolder(dir) + "/files");
        EXPECT_EQ(entry.size, item.size);
        EXPECT_EQ(entry.category, CleanupCategory::oldDownloads);
        ASSERT_TRUE(entry.snapshot);
        EXPECT_EQ(entry.snapshot->sha256, item.snapshot.sha256);
        EXPECT_FALSE(entry.bookmark);
        EXPECT_FALSE(entry.restored);
        EXPECT_FALSE(std::filesystem::exists(entry.originalPath));
    }

    // The desktop's Trash knows where each item came from, so Files can put it back.
    std::string info = dir.read("xdg-data/Trash/info/b b%.zip.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + trash::encodeInfoPath(b) + "\n")) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
    // This restore goes around the service, so the journal is not told of it. The comparisons
    // below therefore still expect an entry that is not marked restored.
    trash::restoreFromTrash(receipt.entries[1].currentPath, b);
    EXPECT_EQ(dir.read("Downloads/b b%.zip"), "bravo");

    // The journal on disk says exactly what the service says, and only the owner can read it.
    EXPECT_EQ(historyOnDisk(), std::vector<CleanupReceipt>{receipt});
    EXPECT_EQ(service->history(), std::vector<CleanupReceipt>{receipt});
    struct stat status {};
    ASSERT_EQ(::stat(journalPath().c_str(), &status), 0);
    // The mask keeps the set-user, set-group and sticky bits as well as the permissions, so a
    // stray special bit would fail the check too.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(Execute, APlanRunsAtMostOnce) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    CleanupPlan plan = prepare(*service, {a});
    execute(*service, plan);
    // Puts an eligible file back at the reviewed path, so the refusal comes from the plan having
    // been used up and not from a missing item.
    dir.createFile("Downloads/a.zip", "content", wall - 100 * kDay);

    EXPECT_EQ(messageOf([&] { execute(*service, plan); }), kConfirmExact);
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
    EXPECT_EQ(service->history().size(), 1u);
}

TEST_F(Execute, APlanWhoseIdentifierHasAReceiptIsRefused) {
    // The fixture hands these out in order, so both plans get the same identifier. The second is
    // the plan awaiting execution and passes that check, yet its identifier already has a receipt.
    planIds = {"6F1C7C5E-0F7A-4C0B-9A53-2B1D9E0A7C11", "6F1C7C5E-0F7A-4C0B-9A53-2B1D9E0A7C11"};
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    auto service = makeService();
    execute(*service, prepare(*service, {a}));
    CleanupPlan again = prepare(*service, {b});
    EXPECT_EQ(messageOf([&] { execute(*service, again); }),
              "This cleanup plan has already been attempted. Review a fresh plan.");
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));
}

TEST_F(Execute, HistoryListsNewestFirst) {
    auto service = makeService();
    // Holds receipt identifiers in the order the runs happened, so the history must list them
    // backwards, from titles[2] down to titles[0].
    std::vector<std::string> titles;
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
        std::vector<std::string> paths{oldDownload(name)};
        // The second run gets two items, so the receipts also differ in their number of entries.
        // The clock stands still between runs, so the three dates are equal and cannot be what
        // orders the history.
        if (titles.size() == 1)
            paths.push_back(oldDownload(std::string("extra-") + name));
        CleanupPlan plan = prepare(*service, paths);
        titles.push_back(execute(*service, plan).id);
    }
    std::vector<CleanupReceipt> history = service->history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].id, titles[2]);
    EXPECT_EQ(history[1].id, titles[1]);
    EXPECT_EQ(history[2].id, titles[0]);
    EXPECT_EQ(historyOnDisk(), history);
}

// Every refusal before the journal is written changes nothing and keeps the plan pending.
TEST_F(Execute, GatesRefuseWithoutChangingAnything) {
    // The arguments of one call to execute, valid as built. A case spoils one of them, or moves
    // the fixture's clocks instead, so each refusal has a single cause.
    struct Attempt {
        CleanupPlan plan;
        std::string confirmedId;
        std::vector<std::string> roots;
    };
    struct Case {
        const char* name;
        std::function<void(Execute&, Attempt&)> change;
        std::string message;
    };
    // Shared by the four clock cases: too old, dated ahead of the wall clock, and the two where
    // the monotonic clock disagrees with the review.
    const std::string expired = "The cleanup review expired. Review a fresh plan.";
    const Case cases[] = {
        {"another confirmed identifier",
         [](Execute&, Attempt& a) { a.confirmedId = "00000000-0000-4000-8000-000000000000"; },
         kConfirmExact},
        {"an altered copy of the plan", [](Execute&, Attempt& a) { a.plan.title += " now"; },
         kConfirmExact},
        {"an altered item", [](Execute&, Attempt& a) { a.plan.items[0].size += 1; }, kConfirmExact},
        {"one folder more",
         [](Execute& t, Attempt& a) { a.roots.push_back(t.dir.createFolder("more")); },
         "The authorized scan locations changed. Review a fresh cleanup plan."},
        {"a relative folder", [](Execute&, Attempt& a) { a.roots = {"Downloads"}; },
         "Reconnect an approved folder before reviewing cleanup."},
        {"900 seconds old",
         [](Execute& t, Attempt&) {
             // An age of exactly 900 seconds is already refused, so a plan must be younger than
             // that to run.
             t.wall += 900;
             t.monotonic += 900;
         },
         expired},
        {"dated in the future", [](Execute& t, Attempt&) { t.wall -= 1; }, expired},
        {"wall clock set back while the plan waited",
         [](Execute& t, Attempt&) {
             // By the wall clock the plan is 100 seconds old, by the monotonic clock 900. Setting
             // the wall clock back must not lengthen the review, so the larger age counts.
             t.wall += 100;
             t.monotonic += 900;
         },
         expired},
        {"monotonic clock behind the plan", [](Execute& t, Attempt&) { t.monotonic -= 1; },
         expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each round, because the successful run that ends the round before has
        // moved the file to the Trash.
        std::string a = oldDownload("a.zip");
        auto service = makeService();
        CleanupPlan plan = prepare(*service, {a});
        // Saved because some cases move the clocks. The plan is later run from these values,
        // whatever the case did to them.
        const Date wallAtReview = wall;
        const double monotonicAtReview = monotonic;
        Attempt attempt{plan, plan.id, {home()}};
        c.change(*this, attempt);

        EXPECT_EQ(messageOf([&] {
                      // Calls the service directly, since the fixture's helper passes the plan's
                      // own identifier and the home folder and so could not carry the changed
                      // values.
                      service->execute(attempt.plan, attempt.confirmedId, attempt.roots, home(),
                                       {});
                  }),
                  c.message);
        EXPECT_TRUE(dir.exists("Downloads/a.zip"));
        EXPECT_FALSE(dir.exists("data/cleanup-actions.json"));
        EXPECT_TRUE(service->history().empty());

        // One second after the review lies inside the allowed age. The untouched plan now
        // succeeds, which shows that the refusal did not use it up.
        wall = wallAtReview + 1;
        monotonic = monotonicAtReview + 1;
        EXPECT_FALSE(execute(*service, plan).error);
        // The run just made wrote a journal. Without removing it, the next round would find a file
        // and a history where it expects neither.
        std::filesystem::remove_all(dir / "data/cleanup-actions.json");
    }
}

TEST_F(Execute, FoldersInAnotherOrderStillMatch) {
    std::string a = oldDownload("a.zip");
    std::string other = dir.createFolder("other");
    auto service = makeService();
    // The folders are approved as other, then home. Dropping one is refused, while swapping them
    // and spelling one with a trailing "/." is accepted, so they are compared as normalized paths
    // regardless of order.
    CleanupPlan plan = service->prepare(candidatesFor({a}), {other, home()}, home(), {});
    EXPECT_EQ(messageOf([&] { service->execute(plan, plan.id, {home()}, home(), {}); }),
              "The authorized scan locations changed. Review a fresh cleanup plan.");
    EXPECT_FALSE(service->execute(plan, plan.id, {home(), other + "/."}, home(), {}).error);
}

TEST_F(Execute, APlanReplacedByANewerReviewIsRefused) {
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    CleanupPlan first = prepare(*service, {a});
    // Reviewing the very same file again still replaces the first plan, because the new one has
    // its own identifier.
    prepare(*service, {a});
    EXPECT_EQ(messageOf([&] { execute(*service, first); }), kConfirmExact);
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
}

TEST_F(Execute, AnItemChangedSinceReviewStopsEverythingBeforeTheJournal) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    std::string c = oldDownload("c.zip", "same size");
    auto service = makeService();
    CleanupPlan plan = prepare(*service, {a, b, c});
    // Both texts are nine bytes long and the modification time is set as before, so neither size
    // nor date gives the change away. The item is last in the plan, which shows that the items are
    // checked before the first one moves.
    dir.createFile("Downloads/c.zip", "SAME SIZE", wall - 100 * kDay);

    const std::string refused =
        "A selected file changed or is no longer eligible. No further files will be moved: " + c;
    EXPECT_EQ(messageOf([&] { execute(*service, plan); }), refused);
    for (const char* name : {"Downloads/a.zip", "Downloads/b.zip", "Downloads/c.zip"})
        EXPECT_TRUE(dir.exists(name)) << name;
    EXPECT_FALSE(dir.exists("data/cleanup-actions.json"));
    // Still pending: the same plan meets the same check again rather than a missing plan.
    EXPECT_EQ(messageOf([&] { execute(*service, plan); }), refused);
}

TEST_F(Execute, AJournalThatCannotBeWrittenMovesNothing) {
    std::string a = oldDownload("a.zip");
    // Captured by reference, so the writer of the existing service can be repaired later in the
    // test without building another service and losing its plan.
    bool failWrites = true;
    auto service = makeService({}, [&](std::string_view, const std::function<void()>& write) {
        // A full disk is worded for the user in the message below, where the EIO failures of other
        // tests keep the path and the system's own text.
        if (failWrites)
            throw std::system_error(ENOSPC, std::generic_category(), journalPath());
        write();
    });
    CleanupPlan plan = prepare(*service, {a});
    EXPECT_EQ(messageOf([&] { execute(*service, plan); }),
              "Cleanup history could not be saved. Nothing was moved: The disk that holds "
              "Tamrel\u2019s data is full.");
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
    EXPECT_TRUE(service->history().empty());
    EXPECT_FALSE(dir.exists("data/cleanup-actions.json"));

    // The failed save came before any move and left the plan awaiting execution, so the same plan
    // runs once the writer works.
    failWrites = false;
    EXPECT_FALSE(execute(*service, plan).error);
}

TEST_F(Execute, AFailingSecondItemStopsTheRunWithTheFirstOnDisk) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    std::string c = oldDownload("c.zip");
    int moves = 0;
    auto service = makeService([&](const std::string& path, const CleanupMoveIntent& intent) {
        // The count rises before the comparison, so the first call moves a.zip, the second fails
        // on b.zip, and a third would move c.zip if the run went on.
        return ++moves == 2 ? failingMove(path, intent) : realMove(path, intent);
    });
    CleanupPlan plan = prepare(*service, {a, b, c});
    CleanupReceipt receipt = execute(*service, plan);

    EXPECT_EQ(receipt.error,
              "Stopped after 1 completed move. " + b + ": Input/output error" + kRestore);
    // The window words the stop from these, never from the text above.
    EXPECT_EQ(receipt.stop, (CleanupStop{.reason = std::generic_category().message(EIO),
                                         .context = b,
                                         .errorNumber = EIO}));
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].originalPath, a);
    EXPECT_TRUE(receipt.entries[0].snapshot);
    // Two calls for three items: the failure ends the run and c.zip is never tried.
    EXPECT_EQ(moves, 2);
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));
    EXPECT_TRUE(dir.exists("Downloads/c.zip"));
    EXPECT_EQ(historyOnDisk(), std::vector<CleanupReceipt>{receipt});
}

TEST_F(Execute, AMovedItemThatDoesNotMatchItsReviewStopsTheRun) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    auto service = makeService([&](const std::string& path, const CleanupMoveIntent& intent) {
        // The file is really moved and then grows by one byte in the Trash, so its content no
        // longer matches the digest taken at review.
        std::string moved = realMove(path, intent);
        std::FILE* file = std::fopen(moved.c_str(), "a");
        std::fputs("!", file);
        std::fclose(file);
        return moved;
    });
    CleanupReceipt receipt = execute(*service, prepare(*service, {a, b}));

    EXPECT_EQ(receipt.error,
              std::string("Stopped after 1 completed move. A moved file could not be verified. "
                          "Review its location in the Trash in Files.") +
                  kRestore);
    // The entry stays because the file did leave its place and must be findable. It carries no
    // snapshot, as the content there is not what was reviewed.
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_FALSE(receipt.entries[0].snapshot);
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));
    EXPECT_EQ(historyOnDisk(), std::vector<CleanupReceipt>{receipt});
}

TEST_F(Execute, AChangeAfterTheJournalWasWrittenStopsBeforeAnyMove) {
    std::string a = oldDownload("a.zip");
    int writes = 0;
    // The first save is the write-ahead receipt; the item changes right after it.
    auto service = makeService({}, [&](std::string_view, const std::function<void()>& write) {
        // The write has to finish before the date changes. The checks ahead of the journal have
        // passed by then, so the change can be caught only by the check made just before the move.
        write();
        if (++writes == 1)
            dir.setModified("Downloads/a.zip", wall - 95 * kDay);
    });
    CleanupReceipt receipt = execute(*service, prepare(*service, {a}));
    EXPECT_EQ(receipt.error, "Stopped after 0 completed moves. A selected file changed or is no "
                             "longer eligible. No further files will be moved: " +
                                 a + kRestore);
    EXPECT_TRUE(receipt.entries.empty());
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
    // The receipt was saved before the first move, so a run that moved nothing still leaves a
    // record, now holding its error.
    EXPECT_EQ(historyOnDisk(), std::vector<CleanupReceipt>{receipt});
}

TEST_F(Execute, CancellationBeforeTheJournalThrowsAndAfterItStops) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    std::stop_source early;
    // Stopped before execute is called, so the run throws Cancelled and no journal is created.
    early.request_stop();
    auto service = makeService();
    CleanupPlan plan = prepare(*service, {a, b});
    EXPECT_THROW(execute(*service, plan, early.get_token()), Cancelled);
    EXPECT_FALSE(dir.exists("data/cleanup-actions.json"));

    std::stop_source during;
    auto cancelling = makeService([&](const std::string& path, const CleanupMoveIntent& intent) {
        // The stop arrives while the first item is being moved. That move is completed and
        // recorded, and the request takes effect before the second item.
        during.request_stop();
        return realMove(path, intent);
    });
    CleanupReceipt receipt = execute(*cancelling, prepare(*cancelling, {a, b}), during.get_token());
    EXPECT_EQ(receipt.error,
              std::string("Stopped after 1 completed move. Cleanup was cancelled.") + kRestore);
    // Context and error number keep their defaults, since a cancellation belongs to no particular
    // path or system call.
    EXPECT_EQ(receipt.stop, CleanupStop{.reason = "Cleanup was cancelled."});
    EXPECT_EQ(receipt.entries.size(), 1u);
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));
}

// An item moves only once the journal holds where it goes: a journal that cannot record that
// stops the run with nothing moved, and the Trash keeps no name reserved for it.
TEST_F(Execute, AMoveTheJournalCannotRecordBeforehandNeverHappens) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    int writes = 0;
    auto service = makeService({}, [&](std::string_view, const std::function<void()>& write) {
        // The first write is the receipt and succeeds. The second would record where a.zip is
        // going, so its failure has to stop the run before the file is touched.
        if (++writes > 1)
            throw SystemError(EIO, journalPath());
        write();
    });
    CleanupReceipt receipt = execute(*service, prepare(*service, {a, b}));

    EXPECT_EQ(receipt.error, "Stopped after 0 completed moves. " + journalPath() +
                                 ": Input/output error" + kRestore +
                                 " The recovery history could not be saved; use Files to inspect "
                                 "Trash.");
    EXPECT_TRUE(receipt.entries.empty());
    // The service keeps the full receipt in memory, error included, although the disk holds only
    // what the first write saved.
    EXPECT_EQ(service->history().front(), receipt);
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));
    EXPECT_FALSE(dir.exists("xdg-data/Trash/info/a.zip.trashinfo"));
    std::vector<CleanupReceipt> onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_TRUE(onDisk[0].entries.empty());
}

// A move whose entry could not be written after it happened is still found: the journal held
// where it was going, and the next reading records it there.
TEST_F(Execute, AMoveWhoseEntryCouldNotBeWrittenIsFoundFromItsIntent) {
    std::string a = oldDownload("a.zip");
    std::string b = oldDownload("b.zip");
    int writes = 0;
    // The receipt and the first intent are written; nothing after.
    auto service = makeService({}, [&](std::string_view, const std::function<void()>& write) {
        // Write 1 is the receipt, write 2 the destination of a.zip, and write 3, made after the
        // move, is the first to fail.
        if (++writes > 2)
            throw SystemError(EIO, journalPath());
        write();
    });
    CleanupReceipt receipt = execute(*service, prepare(*service, {a, b}));
    // The move happened, so the returned receipt lists it even though the journal could not take
    // the entry.
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_FALSE(dir.exists("Downloads/a.zip"));
    EXPECT_TRUE(dir.exists("Downloads/b.zip"));

    // A fresh service sees a recorded destination without a finished entry, finds the file there
    // and adds the entry itself.
    std::vector<CleanupReceipt> onDisk = historyOnDisk();
    ASSERT_EQ(onDisk.size(), 1u);
    ASSERT_EQ(onDisk[0].entries.size(), 1u);
    EXPECT_EQ(onDisk[0].entries[0].originalPath, a);
    EXPECT_EQ(onDisk[0].entries[0].currentPath, receipt.entries[0].currentPath);
    EXPECT_TRUE(dir.exists("xdg-data/Trash/files/a.zip"));
    // The real cause never reached the disk, so the reading reports an interrupted run. The
    // recovered entry is counted, which gives one completed move.
    EXPECT_EQ(onDisk[0].error, "Stopped after 1 completed move. Tamrel stopped before the "
                               "cleanup was finished." +
                                   std::string(kRestore));
}

TEST_F(Execute, AFullJournalCanBeArchivedSoCleanupGoesOn) {
    // One old receipt whose title leaves 100 bytes below the limit: no further receipt fits.
    const std::string head =
        R"([{"id":"0E0E0E0E-0000-4000-8000-000000000001","date":1,"rootPath":"/","entries":[],)"
        R"("undone":false,"title":")";
    const std::string tail = R"("}])";
    // Head, padding and tail add up to the limit less 100 bytes. The file is still a valid journal
    // and can be loaded, but the next receipt needs more room than is left.
    const std::string fullJournal =
        head + std::string(CleanupJournal::maximumSize - 100 - head.size() - tail.size(), 't') +
        tail;
    // Written before the service is made, because the constructor already reads the journal.
    writeFileAtomically(journalPath(), fullJournal);
    std::string a = oldDownload("a.zip");
    auto service = makeService();
    CleanupPlan plan = prepare(*service, {a});

    EXPECT_EQ(messageOf([&] { execute(*service, plan); }),
              "Cleanup history could not be saved. Nothing was moved: Cleanup history has "
              "reached its storage limit. Preserve the history before starting another "
              "cleanup.");
    EXPECT_TRUE(dir.exists("Downloads/a.zip"));

    std::optional<std::string> archive = service->archiveHistory();
    ASSERT_TRUE(archive);
    EXPECT_EQ(paths::parent(*archive), dir / "data");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two journals of nearly the
    // maximum size.
    EXPECT_TRUE(readFile(*archive) == fullJournal);
    EXPECT_TRUE(service->history().empty());

    // Neither the refused attempt nor the archiving discarded the plan, so it runs without another
    // review and starts a new journal.
    CleanupReceipt receipt = execute(*service, plan);
    EXPECT_FALSE(receipt.error);
    EXPECT_EQ(historyOnDisk(), std::vector<CleanupReceipt>{receipt});
}

TEST_F(Execute, MovesUnusedApplicationsWholeAndChecksThemAgain) {
    // Reported by the fixture's metadata source for whatever item the service asks about, so it
    // agrees with the value given to the policy below.
    lastUsed = wall - 91 * kDay;
    dir.createFile("Applications/Tool/bin/tool", "program");
    dir.createFile("Applications/Tool/tool.desktop",
                   "[Desktop Entry]\nName=Tool\nType=Application\nExec=./bin/tool %U\n");
    // Must follow the creation of the files, because adding entries to a folder renews its
    // modification time.
    dir.setModified("Applications/Tool", wall - 31 * kDay);
    std::string folder = dir / "Applications/Tool";
    // The literal is split after the escape because a hexadecimal escape takes in each hex digit
    // that follows, and the E would become part of it.
    std::string image = dir.createFile("Applications/Editor.AppImage",
                                       "\x7f"
                                       "ELF-program",
                                       wall - 31 * kDay);
    std::vector<CleanupCandidate> scanned;
    for (const std::string& path : {folder, image}) {
        auto found = CleanupPolicy::candidate(path, home(), home(), {}, wall,
                                              CleanupDiscoveryMetadata{false, lastUsed});
        ASSERT_TRUE(found) << path;
        scanned.push_back(*found);
    }

    auto service = makeService();
    CleanupPlan plan = service->prepare(scanned, home(), home(), {});
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.items[0].category, CleanupCategory::unusedApps);
    EXPECT_EQ(plan.items[0].snapshot.identity, scanned[0].identity);

    // A change inside the application after review refuses the whole plan.
    dir.createFile("Applications/Tool/bin/tool", "PROGRAM");
    // The new program has the same length and the folder gets its old date back, so the change
    // shows only when the check looks inside the application.
    dir.setModified("Applications/Tool", wall - 31 * kDay);
    EXPECT_EQ(messageOf([&] { execute(*service, plan); }),
              "A selected file changed or is no longer eligible. No further files will be "
              "moved: " +
                  folder);

    // Reviewed again as it is now, both applications go to the Trash whole.
    scanned[0] = *CleanupPolicy::candidate(folder, home(), home(), {}, wall,
                                           CleanupDiscoveryMetadata{false, lastUsed});
    // The folder's candidate has just been read again, so this plan holds the new content. The
    // image was not changed and its first candidate is still good.
    plan = service->prepare(scanned, home(), home(), {});
    CleanupReceipt receipt = execute(*service, plan);
    // The message is evaluated only when the expectation fails, which is exactly when the error
    // holds a value to read.
    EXPECT_FALSE(receipt.error) << *receipt.error;
    ASSERT_EQ(receipt.entries.size(), 2u);
    EXPECT_TRUE(receipt.entries[0].snapshot);
    EXPECT_EQ(dir.read("xdg-data/Trash/files/Tool/bin/tool"), "PROGRAM");
    EXPECT_FALSE(dir.exists("Applications/Tool"));
    EXPECT_FALSE(dir.exists("Applications/Editor.AppImage"));
}

TEST_F(Execute, OtherOperationsWaitForARunningExecution) {
    std::string a = oldDownload("a.zip");
    std::unique_ptr<CleanupTrashService> service;
    // Lives outside the mover on purpose. A future from std::async waits in its destructor, so one
    // local to the mover would wait for a reading that itself waits for the run, and neither would
    // end.
    std::future<std::vector<CleanupReceipt>> history;
    // Starts as true so that the test also fails if the mover is never called.
    bool finishedDuringMove = true;
    service = makeService([&](const std::string& path, const CleanupMoveIntent& intent) {
        // The async policy forces a separate thread. A deferred call would not start by itself and
        // could not show that the reading waits.
        history = std::async(std::launch::async, [&] { return service->history(); });
        finishedDuringMove =
            history.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        return realMove(path, intent);
    });
    CleanupReceipt receipt = execute(*service, prepare(*service, {a}));
    EXPECT_FALSE(finishedDuringMove);
    // The read that waited sees the finished run, never a half-written one.
    EXPECT_EQ(history.get(), std::vector<CleanupReceipt>{receipt});
}

// A link in the journal's place is never followed: the service refuses it as a damaged journal,
// which its caller keeps aside.
TEST_F(Execute, TheJournalMustBeAPlainFile) {
    // The target is a valid empty journal, so the refusal can only come from the link and not from
    // the content behind it.
    dir.createFile("elsewhere.json", "[]");
    dir.createSymlink("data/cleanup-actions.json", dir / "elsewhere.json");
    // The check is made on construction, so no service ever exists on top of a linked journal.
    EXPECT_THROW(makeService(), DamagedFileError);
    EXPECT_EQ(messageOf([&] { makeService(); }),
              dir / "data/cleanup-actions.json" + " is not a regular file.");
    EXPECT_EQ(dir.read("elsewhere.json"), "[]");
}

} // namespace
} // namespace tamrel::test
