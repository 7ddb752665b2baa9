#pragma once

#include "cleanup/CleanupFileIdentity.h"
#include "cleanup/CleanupReceipt.h"
#include "common/Date.h"
#include "platform/JournalFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// A stopped run's error: "Stopped after <moved> completed move(s). <reason> Use the Trash in Files
// to restore moved files."
std::string cleanupStoppedError(std::size_t moved, const std::string& reason);

// The file `cleanup-actions.json`, mode 0600, at most 32 MiB: the compact JSON array of receipts,
// oldest first, as last written whole, then one appended line per step of a run (see
// JournalFile), so that recording a move costs the same however long the history is. A move is
// recorded before the item moves and again after, so that a process killed in between leaves the
// move findable; loading settles it from where the item is.
//
// Not thread-safe; the trash service serialises the calls. Each recording of a run's step takes
// the service's receipts, the run's receipt last, already changed in memory: when the file is
// missing or was replaced behind the journal's back, they are written whole instead.
class CleanupJournal {
public:
    // Performs one write to the journal, or throws instead; tests make writes fail with it.
    using Writer = JournalFile::WriteHook;

    static constexpr std::size_t maximumSize = 33'554'432;

    // `path` is kept standardized; no file is touched.
    explicit CleanupJournal(const std::string& path, Writer writer = {});

    const std::string& path() const { return file_.path(); }

    // The folder that holds the journal.
    std::string folder() const;

    // Creates the journal's folder (and missing parents) with mode 0700; an existing folder is
    // left as it is. Throws std::system_error.
    void createFolder() const;

    // Every receipt on disk, in file order; empty when no file exists. A run that a stopped
    // process left open is settled: a move it began is recorded when the item is found in the
    // Trash, and the run says how far it got; the journal is then written whole. A file over the
    // limit throws CleanupActionError; a read error throws std::system_error; a symbolic link,
    // anything but a regular file, and contents that do not decode as a list of receipts throw
    // DamagedFileError. Nothing is repaired.
    std::vector<CleanupReceipt> load();

    // The text `save` would write. Throws CleanupActionError when it exceeds the limit.
    static std::string encode(const std::vector<CleanupReceipt>& receipts);

    // Replaces the file with `receipts` (fsync'ed) and sets mode 0600. Over the limit nothing is
    // written and CleanupActionError is thrown; write errors throw std::system_error.
    void save(const std::vector<CleanupReceipt>& receipts);

    // Whether a run of these items may begin: the journal has room for the lines it writes.
    // Throws CleanupActionError (the history is full) otherwise.
    void requireRoom(std::size_t items, std::size_t pathBytes) const;

    // The steps of the run whose receipt is last in `receipts`: it began (no entries yet) with
    // `items` items; an item is about to move (the entry as it will read, and the identity it was
    // reviewed with); the item moved (the receipt's last entry); the run stopped (its error and
    // stop). Each throws std::system_error when it cannot be written.
    void begin(const std::vector<CleanupReceipt>& receipts, std::size_t items);
    void moving(const std::vector<CleanupReceipt>& receipts, const CleanupActionEntry& intended,
                const CleanupFileIdentity& identity);
    void moved(const std::vector<CleanupReceipt>& receipts);
    void stopped(const std::vector<CleanupReceipt>& receipts);

    // Moves the current file aside to a dated name beside it
    // ("cleanup-actions-20241201-101112.json", mode 0600, never replacing a file) and starts an
    // empty journal. Returns the archive's path, or nothing when there was no file to archive.
    // Nothing is ever deleted.
    std::optional<std::string> archive(Date now);

private:
    struct OpenMove {
        CleanupActionEntry entry;
        CleanupFileIdentity identity;
    };
    std::string whole(const std::vector<CleanupReceipt>& receipts) const;
    void record(const std::string& change, const std::vector<CleanupReceipt>& receipts);

    JournalFile file_;
    std::optional<std::size_t> runningItems_; // the last receipt's run is under way
    std::optional<OpenMove> openMove_;
};

} // namespace tamrel
