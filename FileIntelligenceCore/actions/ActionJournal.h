#pragma once

#include "actions/ActionReceipt.h"
#include "common/Date.h"
#include "platform/JournalFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

// A stopped run's error: "Stopped after <completed> completed file actions: <reason>".
std::string stoppedReceiptError(std::size_t completed, const std::string& reason);

// How long the action journal may grow. Tests make them small.
struct ActionJournalLimits {
    // The most bytes read; a longer journal is kept aside unread.
    std::size_t read = std::size_t{256} << 20;
    // A journal longer than this is split at opening: the whole of it stays in a dated copy, and
    // the newest receipts (up to `keptAfterArchive` bytes of them) go on in the journal.
    std::uint64_t archiveAbove = std::uint64_t{64} << 20;
    std::size_t keptAfterArchive = std::size_t{8} << 20;
};

// What opening the action journal found besides the receipts.
struct ActionJournalOpening {
    // The dated name under which a long history was kept aside ("actions-20241201-101112.json").
    std::optional<std::string> archivedAs;
    // How many runs, moves or restores a process that stopped in the middle left open, now
    // settled from where the files are.
    std::size_t settled = 0;
};

// The action journal `actions.json` and the receipts it holds, oldest first. Every change is
// made in memory first and then recorded on disk as one appended line (see JournalFile), so a
// recording costs the same however long the history is, and a failed recording leaves the change
// in memory. A move is recorded twice: its intent before the file moves and its entry after, so
// that a process killed in between leaves the move findable; opening the journal settles such an
// intent from where the file is.
//
// Not thread-safe; the file-action service serialises the calls.
class ActionJournal {
public:
    using Limits = ActionJournalLimits;

    explicit ActionJournal(std::string path, JournalFile::WriteHook hook = {}, Limits limits = {});

    const std::string& path() const { return file_.path(); }

    // Reads the journal (none: an empty history). Settles what a stopped process left open:
    // a move is recorded where the file is found, a restore where the file is back, a run that
    // never finished says how far it got. Rewrites the journal whole when that changed it, when
    // its appended lines outgrow its array, or when a crash cut its last line short; archives a
    // long history (see Limits). Throws DamagedFileError when it cannot be decoded (left
    // as it is) and std::system_error when it cannot be read or written.
    ActionJournalOpening open(Date now);

    // The receipts a journal (or a dated copy of one) at `path` holds, as opening would read
    // them, without settling or writing anything. Throws as open() does.
    static std::vector<ActionReceipt> read(const std::string& path);

    const std::vector<ActionReceipt>& receipts() const { return receipts_; }
    // The receipt with `id` (upper-case), or null.
    const ActionReceipt* find(const std::string& id) const;

    // Each records one change, first in memory, then on disk. A failure to write throws
    // std::system_error with the change kept in memory; the next recording then writes the
    // journal whole.
    //
    // A run begins: its receipt, without entries, and how many items its plan holds.
    void begin(ActionReceipt receipt, std::size_t items);
    // A file is about to move to `intended.currentPath` (its planned snapshot in `snapshot`).
    void moving(const std::string& id, ActionEntry intended);
    // A file moved; its entry.
    void moved(const std::string& id, ActionEntry entry);
    // The run ended early, for the reason `error`.
    void stopped(const std::string& id, std::string error);
    // Entry `index` is about to move back, and has.
    void restoring(const std::string& id, std::size_t index);
    void restored(const std::string& id, std::size_t index);
    // Every entry is back.
    void undone(const std::string& id);

    // The journal's text as a whole: the array of receipts, then any move or restore under way.
    std::string whole() const;

private:
    struct Run {
        std::string id;
        std::size_t items = 0;
    };
    struct OpenMove {
        std::string id;
        ActionEntry entry;
    };
    struct OpenRestore {
        std::string id;
        std::size_t index = 0;
    };

    struct Replayed;
    static Replayed replay(const std::string& path, const JournalFile::Contents& contents);
    ActionReceipt& receipt(const std::string& id);
    void record(const Json& change);
    void index();

    JournalFile file_;
    Limits limits_;
    std::vector<ActionReceipt> receipts_; // oldest first
    std::unordered_map<std::string, std::size_t> positions_;
    std::optional<Run> running_; // the run under way, until its last item is recorded
    std::optional<OpenMove> openMove_;
    std::optional<OpenRestore> openRestore_;
};

} // namespace tamrel
