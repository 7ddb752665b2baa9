#pragma once

#include "actions/ActionJournal.h"
#include "actions/ActionPlan.h"
#include "actions/ActionReceipt.h"
#include "actions/FileOperation.h"
#include "actions/FileSnapshot.h"
#include "common/Date.h"
#include "index/FileRecord.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// The clocks the service reads; tests replace them.
struct FileActionClock {
    std::function<Date()> now = [] { return currentDate(); };
    std::function<double()> monotonic = [] { return monotonicSeconds(); };
};

// Points inside an execution where tests inject races and failures.
struct FileActionHooks {
    // After an item's last verification, just before its intent is recorded and it moves.
    std::function<void(const PlannedFileAction&)> beforeMove;
    // Right after an item moved to `newPath`, before the file is read there and recorded.
    std::function<void(const PlannedFileAction&, const std::string& newPath)> afterMove;
    // During an undo, after an entry's last verification, just before it moves back.
    std::function<void(const ActionEntry&)> beforeRestore;
    // During an undo, after the entry moved back, before that is recorded.
    std::function<void(const ActionEntry&)> afterRestore;
    // During a Trash, once the item's name in the Trash is reserved, just before it moves there.
    std::function<void(const PlannedFileAction&, const std::string& trashedPath)> afterReserve;
};

// How a service opens its journal.
struct FileActionJournalOptions {
    // A journal whose contents cannot be decoded is kept aside under its damaged name and a new
    // one started, instead of refusing to open.
    bool keepDamagedAside = false;
    // Makes the journal's writes fail, and its limits small, for tests.
    JournalFile::WriteHook writeHook;
    ActionJournal::Limits limits;
};

// What opening the journal did besides reading it.
struct FileActionJournalOpening : ActionJournalOpening {
    // The damaged journal's new name ("actions-damaged.json"), when it was kept aside.
    std::optional<std::string> keptAsDamaged;
};

// Makes reviewed plans to move files to the Trash or rename one file, carries out a confirmed
// plan with a receipt in the action journal, and undoes receipts. Every public operation runs
// alone (one mutex for its whole duration), so it is safe to call from any thread.
//
// `roots` are the folders the user has authorised; only files strictly inside one of them, on a
// path without symbolic links and outside protected places, are ever read or changed. Refusals
// throw ActionError; file-system errors pass through as std::system_error.
class FileActionService {
public:
    static constexpr std::size_t kMaximumFiles = 500;
    static constexpr double kPlanLifetimeSeconds = 900;

    // Creates the journal's folder (0700) when missing and opens the journal when it exists,
    // settling what a process that stopped in the middle left open. Throws when the folder cannot
    // be made or the journal cannot be read, and DamagedFileError when its contents cannot be
    // decoded; the journal is then left as it was.
    explicit FileActionService(std::string journalPath, FileActionClock clock = {});

    // A service that touches nothing yet: its journal is opened by open(), or by the first
    // operation that needs it, which waits for it. Opening a long journal takes a while; this lets
    // it run away from the thread that makes the service.
    struct Deferred {};
    FileActionService(Deferred, std::string journalPath, FileActionClock clock = {},
                      FileActionJournalOptions options = {});

    // Opens the journal unless it is open and says what opening it found (each call the same).
    // Throws what opening throws, and the same again from every later operation.
    FileActionJournalOpening open();

    const std::string& journalPath() const { return journalPath_; }

    // Every receipt, the execution that began last first.
    std::vector<ActionReceipt> history();
    // The same, unless the receipts are as they were at `revision` (as an earlier call left it):
    // then nothing, so a caller that reads often does not copy a long history each time.
    std::optional<std::vector<ActionReceipt>> historySince(std::uint64_t& revision);

    // Validates and snapshots each distinct file (and each keeper) and returns a plan for review.
    // Changes nothing on disk; throws at the first refusal.
    ActionPlan plan(const std::vector<FileRecord>& files, FileOperation operation,
                    const std::optional<std::string>& newName,
                    const std::vector<std::string>& roots,
                    const std::vector<FileRecord>& keepers = {});

    // Carries out the confirmed plan. Throws with no file changed when a precondition or a first
    // verification fails, or when the receipt cannot be written before the first change. Once the
    // receipt is written, a failure stops the run and is reported in the returned receipt's
    // `error` (a full disk in words), also when the journal could not record the stop, which it
    // then records with its next change. Each move is recorded before the file moves and again
    // after. A stop requested through `stop` (Tamrel quits) ends the run
    // between files, and the receipt says how far it got.
    ActionReceipt execute(const ActionPlan& plan, const std::string& confirmedPlanID,
                          const std::vector<std::string>& roots, std::stop_token stop = {});

    // Moves every completed, unrestored entry of the receipt back, last first, after verifying
    // all of them. Throws at the first failure; entries restored before it stay recorded. A stop
    // requested through `stop` ends it between files with Cancelled.
    ActionReceipt undo(const std::string& receiptID, const std::vector<std::string>& roots,
                       std::stop_token stop = {});

    // The three file checks planning, execution and undo share. They hold no state.
    //
    // The path lies strictly inside a root, passes through no symbolic link (the former place of
    // a moved file is resolved through its longest existing prefix) and is not protected: not in a
    // system folder, not in the home folder's Applications, no hidden component.
    static void validateContainment(const std::string& path, const std::vector<std::string>& roots);
    // Containment, then a local regular file that is not a symbolic link.
    static void validate(const std::string& path, const std::vector<std::string>& roots);
    // Size, modification date, file number and device of the file, with the SHA-256 of its
    // contents read in 1 MiB chunks; refused when it changed while it was read.
    static FileSnapshot snapshot(const std::string& path);

    void setHooks(FileActionHooks hooks);

private:
    void validateRetained(const std::vector<RetainedFile>& retained,
                          const std::vector<std::string>& roots) const;
    void validate(const PlannedFileAction& item, const std::vector<std::string>& roots) const;
    void validateUndo(const ActionEntry& entry, const std::vector<std::string>& roots) const;
    // Moves the item, calling `intent` with where it goes before it moves: for the Trash before
    // its name there is reserved, with the text of the info file about to be reserved.
    using MoveIntent = std::function<void(const std::string& destination,
                                          const std::optional<std::string>& trashInfo)>;
    std::string move(const PlannedFileAction& item, const MoveIntent& intent) const;
    // Opens the journal unless it is open; rethrows an earlier failure to open it. The mutex is
    // held.
    FileActionJournalOpening openLocked();
    void requireOpen();

    mutable std::mutex mutex_;
    std::string journalPath_;
    FileActionJournalOptions options_;
    ActionJournal journal_; // the receipts, oldest first, and the authority over the file
    bool opened_ = false;
    std::uint64_t revision_ = 1;       // moves on with every change of the receipts
    FileActionJournalOpening opening_; // what the first opening found
    std::exception_ptr openFailure_;
    FileActionClock clock_;
    FileActionHooks hooks_;
};

} // namespace tamrel
