// Work on files that Tamrel's end interrupts: a quit (SIGTERM, as at a logout) or a kill (SIGKILL)
// at each point of a move, in a child process. Whatever ends it, every moved file is recorded
// where it is, the receipt says how far the work got, and Undo brings every moved file back.

#include "actions/FileActionService.h"
#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupTrashService.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "integration/QuitSignals.h"
#include "support/PausingTrashMover.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <condition_variable>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace tamrel::test {
namespace {

// These three variables carry the test folder, the kind of work and the point to wait at from
// interruptChild() to the child process.
constexpr const char* kInterruptDirectory = "TAMREL_INTERRUPT_DIR";
constexpr const char* kInterruptWork = "TAMREL_INTERRUPT_WORK";
constexpr const char* kInterruptPoint = "TAMREL_INTERRUPT_POINT";
// Three files with the interruption at the second leave one file finished before it and one
// untouched after it, so a receipt that counts too few or too many shows.
constexpr int kInterruptedFiles = 3;
// In seconds.
constexpr double kInterruptDay = 86'400;

// The point of the second file's move (the only one for a rename) at which the child waits: once
// its intent is recorded, once the Trash reserved its name, once it moved, once it is recorded.
enum class MovePoint { before, reserved, between, after };

// The point crosses to the child as text. Lookups use at(), so a name that is not listed throws
// instead of picking some default point.
const std::map<std::string, MovePoint> kMovePoints = {{"before", MovePoint::before},
                                                      {"reserved", MovePoint::reserved},
                                                      {"between", MovePoint::between},
                                                      {"after", MovePoint::after}};

std::string interruptEnvironment(const char* name) {
    return qEnvironmentVariable(name).toStdString();
}

// lstat() does not follow links, so a symbolic link counts as present even if its target is gone.
bool interruptPathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names in a folder, without "." and "..".
std::set<std::string> interruptFolderNames(const std::string& folder) {
    // A folder that cannot be opened gives an empty set. The checks rely on this when nothing was
    // trashed and no Trash folder exists.
    std::set<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(listing))
            if (std::string name = item->d_name; name != "." && name != "..")
                names.insert(name);
        ::closedir(listing);
    }
    return names;
}

// Counts from 0, so the second file is f1. The name has to match the one that SetUp() creates.
std::string libraryFile(const std::string& base, int n) {
    return base + "/root/f" + std::to_string(n) + ".txt";
}

std::string downloadFile(const std::string& base, int n) {
    return base + "/Downloads/d" + std::to_string(n) + ".zip";
}

// The child's side: tells the parent that the point is reached, then waits until Tamrel quits
// (the parent's SIGTERM) or is killed (its SIGKILL).
struct InterruptPause {
    std::string base;
    MovePoint point;
    // One stop source serves two ends: it wakes a waiting pause, and its token tells the service
    // to start no further file.
    std::stop_source quitting;

    void operator()() {
        // The temporary stream is closed at the end of this statement, so the marker is on disk
        // before the wait begins.
        std::ofstream(base + "/reached") << "reached";
        std::mutex mutex;
        std::condition_variable_any quit;
        std::unique_lock lock(mutex);
        // The predicate is never true and nobody notifies, so only a stop request ends the wait.
        // If the stop was requested already, it returns at once.
        quit.wait(lock, quitting.get_token(), [] { return false; });
    }

    // A journal writer that pauses right after the `nth` line naming `starting` (the move's
    // intent) or `ended` (its record), whichever is the chosen point.
    JournalFile::WriteHook pausingWriter(const char* starting, const char* ended, int nth) {
        // Shared, because a std::function may be copied and the copies have to go on with the same
        // count.
        auto counts = std::make_shared<std::map<std::string, int>>();
        // Captures this, so the InterruptPause has to outlive the service that holds the hook.
        return [this, starting, ended, nth, counts](std::string_view text,
                                                    const std::function<void()>& write) {
            // Written before the check, so the pause falls after the line, and a kill during it
            // leaves the line in the journal.
            write();
            const auto reached = [&](const char* kind) {
                // For the kind "moving" this looks for {"moving" in the text. The count goes up
                // only when that is found, so with nth = 2 the first such text passes and the
                // second one matches.
                return text.find(std::string("{\"") + kind + "\"") != std::string_view::npos &&
                       ++(*counts)[kind] == nth;
            };
            // Both are worked out before the condition below. Inside it, short-circuiting could
            // skip one of the counts.
            const bool started = reached(starting);
            const bool recorded = reached(ended);
            if ((started && point == MovePoint::before) || (recorded && point == MovePoint::after))
                (*this)();
        };
    }
};

void runLibraryWork(const std::string& work, InterruptPause& pause) {
    const std::string& base = pause.base;
    const std::vector<std::string> roots{base + "/root"};
    const bool undoing = work == "undo";
    FileActionJournalOptions options;
    // An undo watches only the restoring lines, so the Trash that has to come first runs through
    // without a pause. A rename has a single file, hence its first line; the others wait for the
    // second.
    options.writeHook = pause.pausingWriter(
        undoing ? "restoring" : "moving", undoing ? "restored" : "moved", work == "rename" ? 1 : 2);
    FileActionService service(FileActionService::Deferred{}, base + "/data/actions.json", {},
                              options);
    // The middle one of three files is the second whether the work goes through them forwards or
    // backwards.
    const std::string second = libraryFile(base, 1);
    // The hooks cover the points that no journal line marks. The afterMove hook falls between the
    // move and its record; it is skipped for an undo, whose preparing Trash moves the same file. A
    // rename moves f0, so its path is not compared with the second file.
    service.setHooks({.afterMove =
                          [&](const PlannedFileAction& item, const std::string&) {
                              if (!undoing && pause.point == MovePoint::between &&
                                  (work == "rename" || item.sourcePath == second))
                                  pause();
                          },
                      .afterRestore =
                          [&](const ActionEntry& entry) {
                              if (undoing && pause.point == MovePoint::between &&
                                  entry.originalPath == second)
                                  pause();
                          },
                      .afterReserve =
                          [&](const PlannedFileAction& item, const std::string&) {
                              if (pause.point == MovePoint::reserved && item.sourcePath == second)
                                  pause();
                          }});
    std::vector<FileRecord> records;
    // A rename takes one file only, f0; Trash and undo take all three.
    for (int n = 0; n < (work == "rename" ? 1 : kInterruptedFiles); ++n) {
        FileRecord record;
        record.path = libraryFile(base, n);
        record.name = paths::lastComponent(record.path);
        records.push_back(record);
    }
    const std::stop_token stop = pause.quitting.get_token();
    if (work == "rename") {
        const ActionPlan plan = service.plan(records, FileOperation::rename, "renamed.txt", roots);
        service.execute(plan, plan.id, roots, stop);
        return;
    }
    const ActionPlan plan = service.plan(records, FileOperation::trash, std::nullopt, roots);
    if (!undoing) {
        service.execute(plan, plan.id, roots, stop);
        return;
    }
    // Undo of a Trash that went to its end.
    service.execute(plan, plan.id, roots);
    // A quit may end the undo with Cancelled. That is an expected end here, so it is swallowed and
    // the child does not count it as a failure.
    try {
        service.undo(plan.id, roots, stop);
    } catch (const Cancelled&) {
    }
}

void runCleanupWork(InterruptPause& pause) {
    const std::string& base = pause.base;
    CleanupTrashService::Options options;
    // Pauses at the second "moving" line or the second "moved" line, for the points before and
    // after.
    options.journalWriter = pause.pausingWriter("moving", "moved", 2);
    const std::string second = downloadFile(base, 1);
    // The default mover, with a pause once the Trash reserved the second item's name, or once
    // it moved.
    const CleanupMover reserving = trashMoverHolding(second, [&] {
        // The holding mover calls this for the second item only, so the point is all that is left
        // to check.
        if (pause.point == MovePoint::reserved)
            pause();
    });
    // Wraps the mover so that the pause comes after the item has moved but before the service
    // learns its new path. To the journal, the move is still only an intent at that moment.
    options.mover = [&](const std::string& path, const CleanupMoveIntent& intent) {
        const std::string moved = reserving(path, intent);
        if (pause.point == MovePoint::between && path == second)
            pause();
        return moved;
    };
    CleanupTrashService service(
        base + "/data/cleanup-actions.json",
        [](const std::string&) {
            return CleanupDiscoveryMetadata{false, std::nullopt};
        },
        std::move(options));
    std::vector<CleanupCandidate> candidates;
    for (int n = 0; n < kInterruptedFiles; ++n) {
        const std::string path = downloadFile(base, n);
        // Read once, and the size and modification time below come from the same reading, so the
        // candidate agrees with its identity.
        const CleanupFileIdentity identity = CleanupFileIdentity::read(path);
        candidates.push_back(CleanupCandidate::make(
            path, std::nullopt, identity.size, identity.modifiedAt(), CleanupCategory::oldDownloads,
            identity, std::nullopt, std::nullopt));
    }
    const CleanupPlan plan = service.prepare(candidates, base, base, {});
    service.execute(plan, plan.id, base, base, {}, pause.quitting.get_token());
}

// Run only as the child of the tests below: does the work on a worker while the event loop runs
// with the quit signals handled as Tamrel handles them, and stops the work as Tamrel's quit does.
TEST(DISABLED_InterruptedFileWorkChild, WorksUntilTamrelQuitsOrIsKilled) {
    InterruptPause pause{interruptEnvironment(kInterruptDirectory),
                         kMovePoints.at(interruptEnvironment(kInterruptPoint)),
                         {}};
    const std::string work = interruptEnvironment(kInterruptWork);
    // Installed before the worker starts. By the time the parent sees the marker and sends
    // SIGTERM, the signal leads to a quit of the event loop and does not end the process by
    // default.
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    ASSERT_TRUE(quitSignals.isInstalled());
    // The work has to be off the main thread: it blocks in the pause, while the main thread must
    // run the event loop that receives the quit.
    std::thread worker([&] {
        try {
            if (work == "cleanup")
                runCleanupWork(pause);
            else
                runLibraryWork(work, pause);
        } catch (const std::exception& error) {
            // An exception leaving a thread's function would terminate the process, so it is
            // turned into a test failure.
            ADD_FAILURE() << error.what();
        }
        // Ends the event loop if the work finishes without an interruption. It is queued so that
        // it runs inside the loop; a quit() called before exec() would have no effect.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    });
    const int exitCode = QCoreApplication::exec();
    // Has to come before join(): the worker may be waiting in the pause, which only this request
    // ends, so joining first would hang.
    pause.quitting.request_stop();
    worker.join();
    EXPECT_EQ(exitCode, 0);
}

// One row of the tables below. The name becomes the test's suffix, the point is a key of
// kMovePoints, and the signal is SIGTERM for a quit or SIGKILL for a kill.
struct InterruptCase {
    const char* name;
    const char* point;
    int signal;
    std::size_t recorded; // entries the work has recorded, or restored for an undo
    const char* reason;   // why the receipt says the work stopped; null: it did not
};

// Starts the child on `work`, waits until it reaches the case's point, signals it and waits until
// it has ended.
void interruptChild(const TempDir& dir, const std::string& work, const InterruptCase& test) {
    QProcess child;
    // Starts from the parent's own environment, so the child keeps what it needs to run and only
    // the entries below are added or replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kInterruptDirectory, QString::fromStdString(dir.path()));
    environment.insert(kInterruptWork, QString::fromStdString(work));
    environment.insert(kInterruptPoint, QString::fromLatin1(test.point));
    // Puts the child's Trash at xdg/Trash in the test folder, where the parent looks for it later.
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dir / "xdg"));
    child.setProcessEnvironment(environment);
    // Error output is merged in, so the failure messages below show all that the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test program. The filter picks the one child test, and the second
    // flag is needed because the DISABLED_ prefix would otherwise skip it.
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=DISABLED_InterruptedFileWorkChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    // Also stops waiting when the child ends early, so a crash at the start does not cost the full
    // two minutes. The marker checked next tells the two apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return interruptPathExists(dir / "reached") || child.state() == QProcess::NotRunning;
        },
        120'000));
    ASSERT_TRUE(interruptPathExists(dir / "reached")) << child.readAll().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), test.signal), 0);
    ASSERT_TRUE(child.waitForFinished(120'000));
    const std::string output = child.readAll().toStdString();
    if (test.signal == SIGKILL) {
        // Qt reports a process ended by a signal as a crash. A normal exit would mean that the
        // kill came too late to interrupt anything.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << output;
    } else {
        // A quit as Quit does: the work ends between two files and the process exits 0.
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
    }
}

class InterruptedFileWorkTest : public testing::TestWithParam<InterruptCase> {
protected:
    void SetUp() override {
        dir.createFolder("xdg");
        // Holds the journals, which the child writes and the parent reads afterwards.
        dir.createFolder("data");
        for (int n = 0; n < kInterruptedFiles; ++n) {
            dir.createFile("root/f" + std::to_string(n) + ".txt", "file " + std::to_string(n));
            // Dated 100 × 86,400 = 8,640,000 seconds back, so that the files fit the old downloads
            // category used by the cleanup.
            dir.createFile("Downloads/d" + std::to_string(n) + ".zip",
                           "download " + std::to_string(n), currentDate() - 100 * kInterruptDay);
        }
    }

    // Every file is either where it was or where an entry not yet restored says it is, never both
    // and never neither; the Trash holds those entries' items and no info file without its item.
    template <typename Entry>
    void expectEveryFileAccountedFor(const std::vector<Entry>& entries,
                                     const std::vector<std::string>& files) {
        // Maps each original path to where the entry says the file is now. Restored entries are
        // left out, so their files must be found at the original place again. As a template it
        // serves both the file actions' and the cleanup's entries.
        std::map<std::string, std::string> away;
        for (const Entry& entry : entries)
            if (!entry.restored)
                away[entry.originalPath] = entry.currentPath;
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const auto entry = away.find(file);
            if (entry == away.end()) {
                // A file that is missing here was moved while no entry tells where it went, so
                // Undo could not find it.
                EXPECT_TRUE(interruptPathExists(file)) << "moved without an entry";
            } else {
                EXPECT_FALSE(interruptPathExists(file));
                EXPECT_TRUE(interruptPathExists(entry->second)) << "recorded where it is not";
            }
        }
        // Only entries pointing into the Trash count. A renamed file stays in its folder, so after
        // a rename both expected sets are empty.
        std::set<std::string> trashed;
        for (const auto& [original, current] : away)
            if (current.starts_with(dir / "xdg/Trash/files/"))
                trashed.insert(paths::lastComponent(current));
        std::set<std::string> infos;
        // The Trash keeps a file "a" in files/ together with info/a.trashinfo.
        for (const std::string& name : trashed)
            infos.insert(name + ".trashinfo");
        // Whole sets are compared, so leftovers fail as well. After a kill at the reservation, the
        // info file that was made for a file never moved must be gone by now.
        EXPECT_EQ(interruptFolderNames(dir / "xdg/Trash/files"), trashed);
        EXPECT_EQ(interruptFolderNames(dir / "xdg/Trash/info"), infos);
    }

    // The count is 1 for a rename, since only f0 takes part in it.
    std::vector<std::string> libraryFiles(int count) const {
        std::vector<std::string> files;
        for (int n = 0; n < count; ++n)
            files.push_back(libraryFile(dir.path(), n));
        return files;
    }

    TempDir dir;
    // Declared after dir, whose path it uses. The parent needs the same setting as the child, so
    // that its services look in the same Trash when they read the journal and undo.
    ScopedEnvironment dataHome{"XDG_DATA_HOME", dir / "xdg"};
};

std::string interruptCaseName(const testing::TestParamInfo<InterruptCase>& info) {
    return info.param.name;
}

// With 2 recorded and kQuit this gives "Stopped after 2 completed file actions: Tamrel quit before
// the plan was finished." The reason must not be null here; a caller whose cases may lack one
// tests for that first.
std::string stoppedActionText(const InterruptCase& test) {
    return "Stopped after " + std::to_string(test.recorded) +
           " completed file actions: " + test.reason;
}

constexpr const char* kQuit = "Tamrel quit before the plan was finished.";
// A killed process cannot write a last word, so this text can only come from a later reading of
// its unfinished journal.
constexpr const char* kKilled = "Tamrel stopped before the plan was finished.";

// A Trash of three files, interrupted at the second.
using TrashInterruptedTest = InterruptedFileWorkTest;

TEST_P(TrashInterruptedTest, EveryMovedFileIsRecordedAndUndoBringsItBack) {
    const InterruptCase& test = GetParam();
    interruptChild(dir, "trash", test);
    // Opened on the child's journal after the child has ended, as at the next start, so the
    // history has to be pieced together from what was on disk.
    FileActionService service(dir / "data/actions.json");
    const std::vector<ActionReceipt> history = service.history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].entries.size(), test.recorded);
    EXPECT_EQ(history[0].error, stoppedActionText(test));
    expectEveryFileAccountedFor(history[0].entries, libraryFiles(kInterruptedFiles));

    service.undo(history[0].id, {dir / "root"});
    EXPECT_TRUE(service.history()[0].undone);
    // All entries should be restored now, so this second check requires all three files back at
    // their original paths and no info file left over.
    expectEveryFileAccountedFor(service.history()[0].entries, libraryFiles(kInterruptedFiles));
    EXPECT_TRUE(interruptFolderNames(dir / "xdg/Trash/files").empty());
}

// A quit gives 2 at each point, because the move in hand is finished and recorded before the work
// stops. A kill gives 1 while the second file has not moved, even with its intent written or its
// name reserved. Between move and record it gives 2: the intent and the file's place show that the
// move happened.
INSTANTIATE_TEST_SUITE_P(
    Interrupted, TrashInterruptedTest,
    testing::Values(InterruptCase{"quitBeforeTheMove", "before", SIGTERM, 2, kQuit},
                    InterruptCase{"quitAtTheReservation", "reserved", SIGTERM, 2, kQuit},
                    InterruptCase{"quitBetweenMoveAndRecord", "between", SIGTERM, 2, kQuit},
                    InterruptCase{"quitAfterTheRecord", "after", SIGTERM, 2, kQuit},
                    InterruptCase{"killedBeforeTheMove", "before", SIGKILL, 1, kKilled},
                    InterruptCase{"killedAtTheReservation", "reserved", SIGKILL, 1, kKilled},
                    InterruptCase{"killedBetweenMoveAndRecord", "between", SIGKILL, 2, kKilled},
                    InterruptCase{"killedAfterTheRecord", "after", SIGKILL, 2, kKilled}),
    interruptCaseName);

// A rename, interrupted at its one file.
using RenameInterruptedTest = InterruptedFileWorkTest;

TEST_P(RenameInterruptedTest, TheRenameIsRecordedWhenItHappenedAndUndone) {
    const InterruptCase& test = GetParam();
    interruptChild(dir, "rename", test);
    FileActionService service(dir / "data/actions.json");
    const std::vector<ActionReceipt> history = service.history();
    ASSERT_EQ(history.size(), 1u);
    // An assertion, since the first entry is read below.
    ASSERT_EQ(history[0].entries.size(), test.recorded);
    // Without a reason the receipt must carry no error at all, just as if the rename had never
    // been interrupted.
    EXPECT_EQ(history[0].error,
              test.reason ? std::optional<std::string>(stoppedActionText(test)) : std::nullopt);
    EXPECT_EQ(interruptPathExists(dir / "root/renamed.txt"), test.recorded == 1);
    expectEveryFileAccountedFor(history[0].entries, libraryFiles(1));
    // No entry means that the file never moved, so there is nothing to undo.
    if (test.recorded == 0)
        return;
    EXPECT_EQ(history[0].entries[0].currentPath, dir / "root/renamed.txt");
    service.undo(history[0].id, {dir / "root"});
    EXPECT_TRUE(interruptPathExists(libraryFile(dir.path(), 0)));
    EXPECT_FALSE(interruptPathExists(dir / "root/renamed.txt"));
}

// A quit finds the plan's only file in hand; once it is finished nothing remains, so the receipt
// names no reason. Only the kill before the move leaves the plan unfinished, with 0 entries. There
// is no "reserved" row, as a rename reserves no name in the Trash.
INSTANTIATE_TEST_SUITE_P(
    Interrupted, RenameInterruptedTest,
    testing::Values(InterruptCase{"quitBeforeTheMove", "before", SIGTERM, 1, nullptr},
                    InterruptCase{"quitBetweenMoveAndRecord", "between", SIGTERM, 1, nullptr},
                    InterruptCase{"quitAfterTheRecord", "after", SIGTERM, 1, nullptr},
                    InterruptCase{"killedBeforeTheMove", "before", SIGKILL, 0, kKilled},
                    InterruptCase{"killedBetweenMoveAndRecord", "between", SIGKILL, 1, nullptr},
                    InterruptCase{"killedAfterTheRecord", "after", SIGKILL, 1, nullptr}),
    interruptCaseName);

// An Undo of a Trash of three files, interrupted at the second file it moves back.
using UndoInterruptedTest = InterruptedFileWorkTest;

TEST_P(UndoInterruptedTest, EveryFileMovedBackIsRecordedAndAnotherUndoFinishes) {
    const InterruptCase& test = GetParam();
    interruptChild(dir, "undo", test);
    FileActionService service(dir / "data/actions.json");
    const std::vector<ActionReceipt> history = service.history();
    ASSERT_EQ(history.size(), 1u);
    ASSERT_EQ(history[0].entries.size(), 3u);
    // Some files are back and some are not, so the receipt must not yet count as undone, or the
    // rest could not be brought back.
    EXPECT_FALSE(history[0].undone);
    // The error speaks of the Trash, which ran to its end; an interrupted undo must not add one.
    EXPECT_FALSE(history[0].error);
    std::size_t restored = 0;
    for (const ActionEntry& entry : history[0].entries)
        restored += entry.restored ? 1 : 0;
    EXPECT_EQ(restored, test.recorded);
    expectEveryFileAccountedFor(history[0].entries, libraryFiles(kInterruptedFiles));

    // Has to pass over the entries that are already restored and bring back only the others.
    service.undo(history[0].id, {dir / "root"});
    EXPECT_TRUE(service.history()[0].undone);
    expectEveryFileAccountedFor(service.history()[0].entries, libraryFiles(kInterruptedFiles));
}

// The number is how many files are back. A quit finishes the second one, giving 2. A kill before
// its move leaves 1, and a kill after the move gives 2 even when the record was never written.
INSTANTIATE_TEST_SUITE_P(
    Interrupted, UndoInterruptedTest,
    testing::Values(InterruptCase{"quitBeforeTheMove", "before", SIGTERM, 2, nullptr},
                    InterruptCase{"quitBetweenMoveAndRecord", "between", SIGTERM, 2, nullptr},
                    InterruptCase{"quitAfterTheRecord", "after", SIGTERM, 2, nullptr},
                    InterruptCase{"killedBeforeTheMove", "before", SIGKILL, 1, nullptr},
                    InterruptCase{"killedBetweenMoveAndRecord", "between", SIGKILL, 2, nullptr},
                    InterruptCase{"killedAfterTheRecord", "after", SIGKILL, 2, nullptr}),
    interruptCaseName);

// A cleanup of three old downloads, interrupted at the second.
using CleanupInterruptedTest = InterruptedFileWorkTest;

TEST_P(CleanupInterruptedTest, EveryMovedItemIsRecordedAndTheReceiptSaysItStopped) {
    const InterruptCase& test = GetParam();
    interruptChild(dir, "cleanup", test);
    const std::vector<CleanupReceipt> history =
        CleanupTrashService(dir / "data/cleanup-actions.json", [](const std::string&) {
            return CleanupDiscoveryMetadata{};
        }).history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].entries.size(), test.recorded);
    // With 1 recorded the text begins "Stopped after 1 completed move. ", with 2 it begins
    // "Stopped after 2 completed moves. ", then come the reason and the hint about the Trash.
    EXPECT_EQ(history[0].error, "Stopped after " + std::to_string(test.recorded) + " completed " +
                                    (test.recorded == 1 ? "move. " : "moves. ") + test.reason +
                                    " Use the Trash in Files to restore moved files.");
    std::vector<std::string> downloads;
    for (int n = 0; n < kInterruptedFiles; ++n)
        downloads.push_back(downloadFile(dir.path(), n));
    // No undo follows as in the tests above: the receipt sends the user to the Trash, so it
    // matters that each moved item is there with its info file.
    expectEveryFileAccountedFor(history[0].entries, downloads);
}

// The counts follow the same rule as for the Trash of library files: 2 after a quit, and after a
// kill 1 or 2 depending on whether the second item had moved. Only the wording of the reasons
// differs.
INSTANTIATE_TEST_SUITE_P(
    Interrupted, CleanupInterruptedTest,
    testing::Values(
        InterruptCase{"quitBeforeTheMove", "before", SIGTERM, 2, "Cleanup was cancelled."},
        InterruptCase{"quitAtTheReservation", "reserved", SIGTERM, 2, "Cleanup was cancelled."},
        InterruptCase{"quitBetweenMoveAndRecord", "between", SIGTERM, 2, "Cleanup was cancelled."},
        InterruptCase{"quitAfterTheRecord", "after", SIGTERM, 2, "Cleanup was cancelled."},
        InterruptCase{"killedBeforeTheMove", "before", SIGKILL, 1,
                      "Tamrel stopped before the cleanup was finished."},
        InterruptCase{"killedAtTheReservation", "reserved", SIGKILL, 1,
                      "Tamrel stopped before the cleanup was finished."},
        InterruptCase{"killedBetweenMoveAndRecord", "between", SIGKILL, 2,
                      "Tamrel stopped before the cleanup was finished."},
        InterruptCase{"killedAfterTheRecord", "after", SIGKILL, 2,
                      "Tamrel stopped before the cleanup was finished."}),
    interruptCaseName);

} // namespace
} // namespace tamrel::test
