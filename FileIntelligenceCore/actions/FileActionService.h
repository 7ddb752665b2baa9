#pragma once

#include "actions/ActionPlan.h"
#include "actions/ActionReceipt.h"
#include "actions/FileOperation.h"
#include "actions/FileSnapshot.h"
#include "common/Date.h"
#include "index/FileRecord.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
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
    // After an item's last verification, just before it moves.
    std::function<void(const PlannedFileAction&)> beforeMove;
    // Right after an item moved to `newPath`, before the file is read there.
    std::function<void(const PlannedFileAction&, const std::string& newPath)> afterMove;
    // During an undo, after an entry's last verification, just before it moves back.
    std::function<void(const ActionEntry&)> beforeRestore;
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

    // Creates the journal's folder (0700) when missing and loads the journal when it exists.
    // Throws when the folder cannot be made or the journal cannot be read, and DamagedFileError
    // when its contents cannot be decoded; the journal is then left as it was.
    explicit FileActionService(std::string journalPath, FileActionClock clock = {});

    const std::string& journalPath() const { return journalPath_; }

    // Every receipt, the execution that began last first.
    std::vector<ActionReceipt> history() const;

    // Validates and snapshots each distinct file (and each keeper) and returns a plan for review.
    // Changes nothing on disk; throws at the first refusal.
    ActionPlan plan(const std::vector<FileRecord>& files, FileOperation operation,
                    const std::optional<std::string>& newName,
                    const std::vector<std::string>& roots,
                    const std::vector<FileRecord>& keepers = {});

    // Carries out the confirmed plan. Throws with no file changed when a precondition or a first
    // verification fails, or when the receipt cannot be written before the first change. Once the
    // receipt is written, a failure stops the run and is reported in the returned receipt's
    // `error`; only a failure to save that stopped receipt is thrown.
    ActionReceipt execute(const ActionPlan& plan, const std::string& confirmedPlanID,
                          const std::vector<std::string>& roots);

    // Moves every completed, unrestored entry of the receipt back, last first, after verifying
    // all of them. Throws at the first failure; entries restored before it stay recorded.
    ActionReceipt undo(const std::string& receiptID, const std::vector<std::string>& roots);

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
    std::string move(const PlannedFileAction& item) const;
    void persist() const;

    mutable std::mutex mutex_;
    std::string journalPath_;
    std::vector<ActionReceipt> receipts_; // oldest first; the authority over the journal file
    FileActionClock clock_;
    FileActionHooks hooks_;
};

} // namespace tamrel
