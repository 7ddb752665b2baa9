#pragma once

#include "cleanup/CleanupFileIdentity.h"
#include "cleanup/CleanupReceipt.h"
#include "common/Date.h"
#include "common/JsonFwd.h"
#include "platform/MoveJournal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// A stopped run's error: "Stopped after <moved> completed move(s). <reason> Use the Trash in Files
// to restore moved files."
std::string cleanupStoppedError(std::size_t moved, const std::string& reason);

// What the cleanup journal's lines say of cleanup runs.
struct CleanupMoves {
    using Receipt = CleanupReceipt;
    using Entry = CleanupActionEntry;
    // The entry as it will read, and the identity the item was reviewed with.
    struct Intent {
        CleanupActionEntry entry;
        CleanupFileIdentity identity;
        bool operator==(const Intent&) const = default;
    };
    // The receipt's "error" and "stop".
    struct Stop {
        std::optional<std::string> error;
        std::optional<CleanupStop> stop;
    };
    static constexpr bool undoable = false;

    static std::uint64_t device(const Intent& intent) { return intent.identity.device; }
    static std::uint64_t inode(const Intent& intent) { return intent.identity.inode; }
    static void encodeIntent(Json& line, const Intent& intent);
    static Intent decodeIntent(const Json& line);
    // A move is recorded once it happened and again once it was verified (as earlier Tamrels did):
    // the second takes the first's place.
    static void addEntry(CleanupReceipt& receipt, CleanupActionEntry entry);
    static Json encodeStop(const Stop& stop);
    static Stop decodeStop(const Json& line, const CleanupReceipt& receipt);
    static void applyStop(CleanupReceipt& receipt, Stop stop);
    static Stop unfinished(std::size_t completed, const std::string& lost);
    static std::string lostNote(const std::string& originalPath);
    static std::string damaged(const std::string& path, const std::string& detail);
    // The history is full (CleanupActionError).
    [[noreturn]] static void refuseTooLong();
};

extern template class MoveJournal<CleanupMoves>;

// The file `cleanup-actions.json`, mode 0600, at most 32 MiB: the receipts of every cleanup run,
// oldest first (see MoveJournal). A full history is moved aside whole by archive(), never
// trimmed.
class CleanupJournal : public MoveJournal<CleanupMoves> {
public:
    // Performs one write to the journal, or throws instead; tests make writes fail with it.
    using Writer = JournalFile::WriteHook;

    static constexpr std::size_t maximumSize = 33'554'432;

    // `path` is kept standardized; no file is touched.
    explicit CleanupJournal(const std::string& path, Writer writer = {});

    // The folder that holds the journal.
    std::string folder() const;

    // Creates the journal's folder (and missing parents) with mode 0700; an existing folder is
    // left as it is. Throws std::system_error.
    void createFolder() const;

    // Opens the journal (see MoveJournal::open) and returns every receipt, in file order; empty
    // when no file exists. A file over the limit throws CleanupActionError; a read error throws
    // std::system_error; a symbolic link, anything but a regular file, and contents that do not
    // decode as a list of receipts throw DamagedFileError. Nothing is repaired.
    std::vector<CleanupReceipt> load(Date now = currentDate());

    // Replaces the file with `receipts` (fsync'ed) and sets mode 0600. Over the limit nothing is
    // written and CleanupActionError is thrown; write errors throw std::system_error.
    void save(const std::vector<CleanupReceipt>& receipts);

    // Whether a run of these items may begin: the journal has room for the lines it writes.
    // Throws CleanupActionError (the history is full) otherwise.
    void requireRoom(std::size_t items, std::size_t pathBytes) const;

    // Moves the current file aside to a dated name beside it
    // ("cleanup-actions-20241201-101112.json", mode 0600, never replacing a file) and starts an
    // empty journal. Returns the archive's path, or nothing when there was no file to archive.
    // Nothing is ever deleted.
    std::optional<std::string> archive(Date now);
};

} // namespace tamrel
