#pragma once

#include "actions/ActionReceipt.h"
#include "common/JsonFwd.h"
#include "platform/MoveJournal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// A stopped run's error: "Stopped after <completed> completed file actions: <reason>".
std::string stoppedReceiptError(std::size_t completed, const std::string& reason);

// The reason of a stopped run's error, without the count stoppedReceiptError puts before it; any
// other error as it stands.
std::string stoppedReceiptReason(const std::string& error);

// How many files the plan of a Trash receipt held, as its title says ("Move 30 files to Trash");
// nothing for another title.
std::optional<std::size_t> trashReceiptPlannedCount(const ActionReceipt& receipt);

// How long the action journal may grow. Tests make them small.
struct ActionJournalLimits {
    // The most bytes read; a longer journal is kept aside unread.
    std::size_t read = std::size_t{256} << 20;
    // A journal longer than this is split at opening: the whole of it stays in a dated copy, and
    // the newest receipts (up to `keptAfterArchive` bytes of them) go on in the journal.
    std::uint64_t archiveAbove = std::uint64_t{64} << 20;
    std::size_t keptAfterArchive = std::size_t{8} << 20;
};

// What the action journal's lines say of Trash, rename and Undo runs.
struct ActionMoves {
    using Receipt = ActionReceipt;
    using Entry = ActionEntry;
    // The entry as it will read, its snapshot the one planned: the file's identity.
    struct Intent {
        ActionEntry entry;
        bool operator==(const Intent&) const = default;
    };
    using Stop = std::string; // the receipt's error
    static constexpr bool undoable = true;

    static std::uint64_t device(const ActionEntry& entry) { return entry.snapshot.device; }
    static std::uint64_t inode(const ActionEntry& entry) { return entry.snapshot.inode; }
    static std::uint64_t device(const Intent& intent) { return device(intent.entry); }
    static std::uint64_t inode(const Intent& intent) { return inode(intent.entry); }
    static void encodeIntent(Json& line, const Intent& intent);
    static Intent decodeIntent(const Json& line);
    static void addEntry(ActionReceipt& receipt, ActionEntry entry);
    static Json encodeStop(const Stop& error);
    static Stop decodeStop(const Json& line, const ActionReceipt& receipt);
    static void applyStop(ActionReceipt& receipt, Stop error);
    static Stop unfinished(std::size_t completed, const std::string& lost);
    static std::string lostNote(const std::string& originalPath);
    static std::string damaged(const std::string& path, const std::string& detail);
};

extern template class MoveJournal<ActionMoves>;

// The action journal `actions.json`: the receipts of every Trash and rename, oldest first, with
// what each Undo brought back (see MoveJournal). A long history is kept aside at opening under a
// dated name (see ActionJournalLimits).
class ActionJournal : public MoveJournal<ActionMoves> {
public:
    using Limits = ActionJournalLimits;

    explicit ActionJournal(std::string path, JournalFile::WriteHook hook = {}, Limits limits = {});

    // The receipts a journal (or a dated copy of one) at `path` holds, as opening would read
    // them, without settling or writing anything. Throws as open() does.
    static std::vector<ActionReceipt> read(const std::string& path);
};

using ActionJournalOpening = MoveJournalOpening;

} // namespace tamrel
