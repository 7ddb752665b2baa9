#pragma once

#include "common/Date.h"
#include "platform/JournalFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tamrel {

// How long a move journal may grow.
struct MoveJournalLimits {
    // The most bytes read; a longer journal throws std::system_error (EFBIG) unless
    // `keepTooLongAside`, which keeps it whole under a dated name, unread, and begins anew.
    std::size_t read = 0;
    bool keepTooLongAside = false;
    // The most bytes the journal is ever written whole, for traits that say how to refuse more
    // (`refuseTooLong`); nothing is written then.
    std::optional<std::size_t> whole;
    // A journal longer than this at opening is kept whole under a dated name and goes on with its
    // newest receipts, up to `keptAfterArchive` bytes of them.
    std::optional<std::uint64_t> archiveAbove;
    std::size_t keptAfterArchive = 0;
    // Room kept on the disk after each line of a run under way, for its stop: a disk that fills
    // up refuses a line that leaves less, and the stop then still fits after the lines on disk,
    // so the run reads as stopped for a full disk when the journal is next opened.
    std::size_t stopRoom = 4096;
};

// What opening a move journal found besides the receipts.
struct MoveJournalOpening {
    // The dated name under which a long history was kept aside ("actions-20241201-101112.json").
    std::optional<std::string> archivedAs;
    // How many runs, moves or restores a process that stopped in the middle left open, now
    // settled from where the files are.
    std::size_t settled = 0;
};

// The journal of a service that moves files (to the Trash, to a new name) and may move them back:
// its receipts, oldest first, each made of the entries of the files that moved. On disk it is a
// JournalFile: the compact array of the receipts as last written whole, then one line per change
// since, so recording a change costs the same however long the history is.
//
// Every change is made in memory first, then recorded as one line:
//   {"begin":{"receipt":…,"items":N}}     a run begins; it is under way until it has N entries
//   {"moving":{"id":…,"entry":…,…}}       a file is about to move (its intent); to the Trash
//                                          also the text of the info file it reserves there
//   {"moved":{"id":…,"entry":…}}          it moved: its entry
//   {"stopped":{"id":…,"error":…,…}}      the run ended early
//   {"restoring":{"id":…,"entry":i}}      entry i is about to move back (undoable journals only)
//   {"restored":{"id":…,"entry":i}}       it is back
//   {"undone":{"id":…}}                   every entry is back
// A move is recorded twice, its intent before the file moves and its entry after, so that a
// process killed in between leaves the move findable: opening the journal settles every intent
// left open from where the file is, whatever line came after it, and says how far a run that
// never finished got. A change whose line cannot be written stays in memory, and the next change
// writes the journal whole (JournalFile::append), so a shorter line can never stand for a longer
// one a full disk refused.
//
// `Traits` says what the records are and how a service words its runs:
//   Receipt, Entry             the records, with JSON forms; a receipt has `id`, `entries`,
//                              `error` and `undone`, an entry `originalPath`, `currentPath` and
//                              `restored`
//   Intent                     what a "moving" line says: `entry`, the entry as it will read,
//                              and what identifies the file (`device`, `inode` below)
//   Stop                       what a "stopped" line says
//   undoable                   whether entries move back (the restoring, restored, undone lines)
//   device(i), inode(i)        the file an intent moves
//   encodeIntent(line, i)      writes the intent's fields into the "moving" line
//   decodeIntent(line)         reads them back
//   addEntry(receipt, entry)   records a "moved" line
//   encodeStop(s), decodeStop(line, receipt), applyStop(receipt, s)   the "stopped" line
//   unfinished(completed, lost)  the stop of a run that never finished, after `completed` moves;
//                              `lost` is empty or the notes of files found nowhere
//   lostNote(originalPath)     the note of one such file
//   damaged(path, detail)      the sentence of a journal that cannot be decoded
//   refuseTooLong()            optional: throws when the journal would be written longer than
//                              its limit (MoveJournalLimits::whole)
//
// Not thread-safe; its service serialises the calls.
template <typename Traits> class MoveJournal {
public:
    using Receipt = typename Traits::Receipt;
    using Entry = typename Traits::Entry;
    using Intent = typename Traits::Intent;
    using Stop = typename Traits::Stop;

    MoveJournal(std::string path, JournalFile::WriteHook hook, MoveJournalLimits limits);

    const std::string& path() const { return file_.path(); }

    // Bytes on disk now; 0 without a file.
    std::uint64_t size() const { return file_.size(); }

    // Reads the journal (none: an empty history) and settles what a stopped process left open: a
    // move is recorded where its file is found, a restore where its file is back, a run that
    // never finished says how far it got. Writes the journal whole when that changed it, when its
    // appended lines outgrow its array, or when a crash cut its last line short; where that
    // cannot be written (a full disk), the next change writes it whole. Archives a long history
    // (see MoveJournalLimits). Throws DamagedFileError when it cannot be decoded (left as it is)
    // and std::system_error when it cannot be read, or a long history cannot be archived.
    MoveJournalOpening open(Date now);

    // The receipts a journal (or a dated copy of one) at `path` holds, as opening would read
    // them, without settling or writing anything. Throws as open() does.
    static std::vector<Receipt> read(const std::string& path, std::size_t limit);

    const std::vector<Receipt>& receipts() const { return receipts_; }
    // The receipt with `id`, or null.
    const Receipt* find(const std::string& id) const;

    // Each records one change, first in memory, then on disk. A failure to write throws
    // std::system_error with the change kept in memory; the next change then writes the journal
    // whole.
    //
    // A run begins: its receipt, and how many items its plan holds.
    void begin(Receipt receipt, std::size_t items);
    // A file is about to move. For a move to the Trash, recorded before its name there is
    // reserved, `trashInfo` is the text of the info file about to be reserved: opening the
    // journal removes that info file, when the move never happened, only while it says exactly
    // that.
    void moving(const std::string& id, Intent intent,
                std::optional<std::string> trashInfo = std::nullopt);
    // A file moved; its entry.
    void moved(const std::string& id, Entry entry);
    // The run ended early.
    void stopped(const std::string& id, Stop stop);
    // Entry `index` is about to move back, and has.
    void restoring(const std::string& id, std::size_t index) requires Traits::undoable;
    void restored(const std::string& id, std::size_t index) requires Traits::undoable;
    // Every entry is back.
    void undone(const std::string& id) requires Traits::undoable;

    // Changes the receipt in memory only: the change reaches the disk with the next one, which
    // writes the journal whole after the failed write that made this necessary.
    void amend(const std::string& id, Stop stop);
    // Forgets the run that begin() could not record: it never began. Only the last receipt.
    void abandon(const std::string& id);

    // Replaces the whole journal with `receipts`; nothing is under way afterwards.
    void replaceAll(std::vector<Receipt> receipts);

    // Keeps the journal whole under a dated name beside it ("actions-20241201-101112.json",
    // never replacing a file) and goes on with the newest receipts, up to `keptBytes` of them.
    // Nothing when there is no file.
    std::optional<std::string> archive(Date now, std::size_t keptBytes);

    // The journal's text as a whole: the array of receipts, then the run, the move and the
    // restores under way.
    std::string whole() const;

private:
    struct Run {
        std::string id;
        std::size_t items = 0;
    };
    // A file about to move, as its "moving" line says.
    struct Intended {
        Intent intent;
        std::optional<std::string> trashInfo;
    };
    struct OpenMove {
        std::string id;
        Intended intended;
    };
    struct Replayed;

    // What the file lacks of what is in memory, since a change could not be written.
    enum class Missing {
        nothing,
        // Only lines of the run `missingRun_` that record its moves: its stop still reads right
        // after the lines on disk (an intent left open there is settled from where its file is,
        // and a refused intent was never followed by its move).
        runMoves,
        more,
    };

    static Replayed replay(const std::string& path, const JournalFile::Contents& contents);
    Receipt& receipt(const std::string& id);
    // Records `change`; `movesOf` names the run whose move it records, if it records one.
    void record(std::string change, const std::string* movesOf = nullptr,
                bool afterRefused = false);
    void index();

    JournalFile file_;
    MoveJournalLimits limits_;
    std::vector<Receipt> receipts_; // oldest first
    std::unordered_map<std::string, std::size_t> positions_;
    std::optional<Run> running_; // the run under way, until its last item is recorded
    std::optional<OpenMove> openMove_;
    std::set<std::pair<std::string, std::size_t>> openRestores_;
    Missing missing_ = Missing::nothing;
    std::string missingRun_;
};

} // namespace tamrel
