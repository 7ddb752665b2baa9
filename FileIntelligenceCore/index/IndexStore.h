#pragma once

#include "common/Date.h"
#include "index/FileRecord.h"
#include "index/IndexFileCutWatch.h"
#include "index/IndexSearch.h"
#include "index/IndexTextFollowers.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

namespace tamrel {

class IndexWordMatcher;

// The index database (`index.sqlite`): one row per indexed file in `files`, a full-text table over
// names and extracted texts kept in step by triggers, and a revision that callers poll to learn
// whether the index changed.
//
// Every public operation holds one mutex for its whole duration, so operations run one at a time
// and the store may be used from any thread. Every SQLite failure is thrown as
// IntelligenceError::database; a triggered stop token during a read throws Cancelled and never
// yields a partial result.
class IndexStore {
public:
    // Creates the parent folder (0700), opens or creates the database at `path`, registers the
    // download-group SQL function, applies the settings, the schema and its migration, and makes
    // the file 0600. Opening an index that is already current writes nothing (one made before
    // the table of inner mounts gains that table). When the database exists but this process
    // cannot write it or its folder, it is opened for reading only (as with ReadOnly below; an
    // index that would need updating is refused). Throws on the first failure; no store exists
    // then.
    explicit IndexStore(const std::string& path);

    // Same, with the number of full-text candidates above which a text search reads the files
    // newest first instead of gathering its candidates (a tuning knob; results never depend on
    // it).
    IndexStore(const std::string& path, int searchCandidateLimit);

    // Opens an index that a writing store has already brought to the current layout, on a
    // read-only connection of its own: its reads (searches, library reads, texts) never wait for
    // the writer's transactions, and its revision moves with every commit of the writer. Its
    // write operations fail with the database's read-only error.
    struct ReadOnly {};
    IndexStore(const std::string& path, ReadOnly);
    ~IndexStore();
    IndexStore(const IndexStore&) = delete;
    IndexStore& operator=(const IndexStore&) = delete;

    // Closes the connections once the operation in progress has ended; every later operation
    // throws IntelligenceError::database. Lets the file be moved away while others still hold
    // the store: SQLite removes its journals by name when a connection closes.
    void close();

    // The change counter after folding in commits made through other connections. The first call
    // only records SQLite's data version and returns the counter unchanged.
    std::uint64_t changeRevision();

    // Inserts the record or replaces the row of the same path (keeping its rowid).
    void upsert(const FileRecord& record);

    // Upserts every record in one transaction, in order: either all are written or, on a failure,
    // none (the error of the failing statement is thrown). The revision rises as it would for the
    // same number of single upserts. An empty list does nothing.
    void upsert(const std::vector<FileRecord>& records);

    // Every row, newest modification first, ties by path ascending.
    std::vector<FileRecord> allFiles(std::stop_token stop = {});

    // The stored change-test state of every row whose root equals `rootPath` exactly, in the
    // database's order. Reads no extracted text.
    std::vector<IndexScanRecord> scanRecords(const std::string& rootPath,
                                             std::stop_token stop = {});

    // Overwrites the download address and date of the row of `path` (absent values become NULL).
    // A path without a row changes nothing.
    void updateDownloadMetadata(const std::string& path,
                                const std::optional<std::string>& sourceURL,
                                const std::optional<Date>& downloadedAt);

    // Answers `query` newest first. `limit` is brought into 1…100,000 and a negative `offset`
    // reads from the start.
    std::vector<FileRecord> search(const SearchQuery& query, int limit, int offset,
                                   std::stop_token stop = {});

    // The same page as `search`, each record without its text (the library's light columns and
    // the text's length): what a list of results shows, read without walking any text.
    std::vector<LibraryRecord> searchLibrary(const SearchQuery& query, int limit, int offset,
                                             std::stop_token stop = {});

    // Deletes the rows of `paths`, a batch of them to a transaction. A stop ends it with
    // Cancelled between two batches or inside one, and a failure with its error: the batch under
    // way is left as it was, and what the batches before it removed stays removed.
    void remove(const std::vector<std::string>& paths, std::stop_token stop = {});

    // Deletes every row whose root equals `rootPath` exactly, a batch to a transaction, then
    // forgets the file systems kept for it (its own and those mounted inside it); stops and fails
    // as remove() does.
    void removeRoot(const std::string& rootPath, std::stop_token stop = {});
    // One batch of removeRoot(), for a caller that does other work between two: deletes up to a
    // batch of the root's rows in one transaction and answers how many. Once none is left it
    // forgets the root's file systems and answers 0. A stop ends it with Cancelled, its rows as
    // they were.
    std::size_t removeRootBatch(const std::string& rootPath, std::stop_token stop = {});

    // Deletes every row, a batch to a transaction, then rebuilds the full-text tables, truncates
    // the write-ahead log and compacts the file. A stop ends it with Cancelled between two
    // batches or inside one; what was removed by then stays removed, and nothing is compacted.
    // From its first batch until its full-text tables are rebuilt, the index itself says it is
    // being cleared (clearUnfinished), for whoever opens it next.
    void clear(std::stop_token stop = {});
    // One batch of clear(), for a caller that does other work between two: deletes up to a batch
    // of rows in one transaction and answers how many. Once none is left it empties the
    // full-text tables, forgets the kept file systems, lifts the mark and compacts the file, and
    // answers 0. A stop ends it with Cancelled, its rows as they were.
    std::size_t clearBatch(std::stop_token stop = {});

    // Whether a clear() began on this index and did not finish (it was stopped, or its process
    // ended): part of the old rows, and the text of all of them, may be left.
    bool clearUnfinished();

    // How many rows the removals above delete to a transaction (a tuning knob; results never
    // depend on it).
    void setRemovalBatch(std::size_t rows);

    // ---- The file systems of connected folders ------------------------------------------
    // What the last completed scan of a connected folder learned of the file system it lies on,
    // kept in the index beside the folder's rows, so a Tamrel started later still tells a disk
    // taken away while it was closed from a folder whose files were deleted.
    struct RootFileSystem {
        std::uint64_t identity = 0;            // the file system's identity (see FileIndexer)
        std::optional<std::string> mountPoint; // where it is mounted, when not at "/"
        bool operator==(const RootFileSystem&) const = default;
    };

    // What was kept for `rootPath`, if anything.
    std::optional<RootFileSystem> rootFileSystem(const std::string& rootPath);

    // Keeps `fileSystem` for `rootPath`, replacing what was kept; moves no revision (the library
    // did not change). removeRoot and clear forget it.
    void setRootFileSystem(const std::string& rootPath, const RootFileSystem& fileSystem);

    // A folder inside a connected folder where a file system of its own was mounted at the last
    // completed scan (a second disk, a network share, an encrypted folder mounted under it).
    struct InnerMount {
        std::string mountPoint;
        std::optional<std::uint64_t> identity; // the file system's identity, when known
        bool operator==(const InnerMount&) const = default;
    };

    // What was kept for `rootPath`, by mount point; none for an index that never kept any.
    std::vector<InnerMount> innerMounts(const std::string& rootPath);

    // Keeps `mounts` for `rootPath`, replacing what was kept; moves no revision. removeRoot and
    // clear forget them with the folder's own file system.
    void setInnerMounts(const std::string& rootPath, const std::vector<InnerMount>& mounts);

    // ---- The layout version --------------------------------------------------------------
    // The layout this build writes, kept in `PRAGMA user_version`. An index of a higher version
    // was written by a newer Tamrel and is refused, never rewritten; one of a lower version is
    // upgraded when a writing store opens it, in one transaction (a reader refuses it until then).
    static constexpr int kLayoutVersion = 4;

    // Whether the index at `path` was written in an earlier layout, which a writing store brings
    // up to date as it opens it: on a large index that takes minutes, so an application runs
    // upgrade() on a worker first. False when there is no index there yet, or it cannot be read
    // (opening it then says why).
    static bool needsUpgrade(const std::string& path);
    // Brings the index at `path` up to date when it needs it; nothing otherwise, or when its
    // folder cannot be written (opening it then says why). A stop triggered before the new
    // layout is whole throws Cancelled and leaves the index as it was, for a later open to
    // upgrade again.
    static void upgrade(const std::string& path, const std::stop_token& stop);

    // ---- Light reads for the library -----------------------------------------------------
    // Every row is stamped with a number that rises on each insert, update and removal of the
    // row; a removed row leaves a stamp behind, so a reader learns what changed since a stamp
    // without reading the rest.
    struct LibraryRead {
        LibraryList records; // library order, without text
        // (row id, modification date) of every record, in row order
        std::vector<std::pair<std::int64_t, Date>> rows;
        std::int64_t stamp = 0; // the highest stamp the read saw
    };
    struct LibraryChanges {
        std::vector<LibraryRecord> changed; // rows inserted or updated since the stamp
        std::vector<std::int64_t> removed;  // row ids removed since the stamp (and not reused)
        std::int64_t stamp = 0;             // the highest stamp the read saw
    };

    // Every row without its text, in library order (newest modification first, path ascending),
    // and the stamp of the read. Everything read comes from one state of the index: a large
    // table is read over a few connections at once, each reading its own range of rows, and
    // only when all of them see the same state.
    LibraryRead libraryRecords(std::stop_token stop = {});

    // Splits the full library read of a table of at least `fromRows` rows over `parts`
    // connections (a tuning knob; results never depend on it).
    void setLibraryReadSplit(int parts, std::int64_t fromRows);

    // The rows stamped after `stamp`, in stamp order.
    LibraryChanges libraryChangesSince(std::int64_t stamp, std::stop_token stop = {});

    // Every distinct root path stored, in no particular order. Costs one look into the index of
    // roots per root, however many rows each has.
    std::vector<std::string> storedRoots(std::stop_token stop = {});

    // The extracted text of the row of `path`; nothing when the index has no such row.
    std::optional<std::string> text(const std::string& path, std::stop_token stop = {});

    // Walks every full row (text included) in library order, one at a time, until `visit`
    // answers false. Memory stays bounded by one row.
    void forEachRecord(const std::function<bool(FileRecord&& record)>& visit,
                       std::stop_token stop = {});

private:
    // No connection yet: upgrade() opens one itself.
    IndexStore() = default;
    class Statement;

    Statement statement(const std::string& sql);
    // The upsert statement, prepared once and reset after every use: compiling it (with its
    // triggers) costs as much as writing a small record.
    Statement& upsertStatement();
    std::vector<FileRecord> rows(Statement& statement, const std::stop_token& stop);
    // The first column of every row `statement` yields.
    std::vector<std::int64_t> rowids(Statement& statement, const std::stop_token& stop);
    // The row ids of a search's page, in result order. Runs inside the caller's read
    // transaction, so the page's rows are read from the same state.
    std::vector<std::int64_t> searchPage(const SearchQuery& query, int limit, int offset,
                                         const std::stop_token& stop);
    class ReadTransaction;
    // The row ids `sql` (with `value` bound) yields, or nothing when there are more than `limit`.
    std::optional<std::vector<std::int64_t>> rowidsUpTo(const std::string& sql,
                                                        const std::string& value, int limit,
                                                        const std::stop_token& stop);
    // The page among `candidates` (row ids that include every row the text can match); the word
    // test is the set `wordMatches` when given, else each row is tested for the words.
    std::vector<std::int64_t>
    searchCandidates(const CompiledSearch& compiled, const std::vector<std::int64_t>& candidates,
                     const std::optional<std::vector<std::int64_t>>& wordMatches,
                     std::int64_t limit, std::int64_t offset, const std::stop_token& stop);
    // The compiled query walked newest first, its word test the set `wordMatches` (every row the
    // word index matches).
    std::vector<std::int64_t> searchWalking(const CompiledSearch& compiled,
                                            const std::vector<std::int64_t>& wordMatches,
                                            std::int64_t limit, std::int64_t offset,
                                            const std::stop_token& stop);
    // The highest row id of `files` (about as many as it has rows); 0 when empty.
    std::int64_t highestRowid();
    std::vector<std::int64_t> searchCompiled(const CompiledSearch& compiled, std::int64_t limit,
                                             std::int64_t offset, const std::stop_token& stop);
    // The compiled query walked newest first, each row tested for the words row by row (its text
    // read from the start, a piece at a time, until the words are found). With `giveUpBelow`, the
    // walk stops and answers nothing once it has tested that many rows and found fewer than one in
    // eight matching: the word index then answers at less cost.
    std::optional<std::vector<std::int64_t>>
    searchNewestFirst(const CompiledSearch& compiled, std::int64_t limit, std::int64_t offset,
                      const std::stop_token& stop, std::optional<std::size_t> giveUpBelow = {});
    // Among `rows` (every row the one-word search's `anchor` matches), those that match the
    // words: each name tested where it holds the anchor, each text where it does.
    std::optional<std::vector<std::int64_t>> wordMatchesAmong(const std::vector<std::int64_t>& rows,
                                                              const std::string& anchor,
                                                              const std::stop_token& stop);
    // Whether the word index expands the current words' prefixes from few enough pages that its
    // exact answer costs less than testing rows one by one.
    bool prefixesExpandCheaply();
    // Whether the row's name and text hold the current words, reading as little of the text as
    // it can; `text` is reused from row to row.
    bool rowMatchesWords(std::int64_t rowid, std::string_view name, sqlite3_blob*& text);
    // Reads the row's text a piece at a time, each its beginning up to a token boundary and
    // larger than the last, until `decide(part, whole)` answers (it must for the whole text).
    bool decideOnTextPieces(
        std::int64_t rowid, sqlite3_blob*& text,
        const std::function<std::optional<bool>(std::string_view part, bool whole)>& decide);
    // Whether the row's text holds the one phrase of the current words (two or more tokens, the
    // last a prefix), decided from what an earlier search with the same leading tokens learned
    // of the text where it can, else read as rowMatchesWords reads it; what is read is kept.
    bool rowTextMatchesPhrase(std::int64_t rowid, sqlite3_blob*& text);
    void execute(const std::string& script);
    // Runs `deleting` inside one transaction that a stop interrupts, and answers its count of
    // deleted rows. On a stop the transaction is rolled back and Cancelled thrown; on a failure
    // it is rolled back and the failure thrown.
    std::size_t deleteInTransaction(const std::stop_token& stop,
                                    const std::function<std::size_t()>& deleting);
    // The connections of a split library read besides this one, each inside a read transaction
    // that sees the same stamp as this connection's; none when they cannot be had.
    class SplitReaders;
    std::vector<sqlite3*> splitReaders(std::int64_t stamp, SplitReaders& transactions);
    // Holds the store's mutex; throws when the store was closed.
    std::unique_lock<std::mutex> lockOpen();
    void closeConnections();
    void refuseNewerLayout();
    // Opens the connection read-only; a layout older than the current one throws
    // `staleLayoutMessage`.
    void openForReading(const std::string& path, const std::string& staleLayoutMessage);
    // Opens the writing connection on `path` and applies the connection's settings; refuses an
    // index of a newer layout.
    void openWriting(const std::string& path);
    // Whether the open index was written in an earlier layout.
    bool layoutNeedsUpgrade();
    // Builds the index at `path` (closed) again in the current layout, beside it, from its rows,
    // texts, stamps and word indexes, and puts the result in its place once whole. On a failure,
    // or when `stop` is triggered before it is whole (Cancelled), the index is left as it was.
    static void upgradeFile(const std::string& path, const std::stop_token& stop = {});
    // Makes the current layout in a new, empty index, in one transaction; an index that has one
    // is left as it is, unwritten.
    void applyLayout();
    void createLayout();
    int layoutVersion();
    // Binds the record's values to the parameters from `first` on.
    static void bindRecord(Statement& statement, const FileRecord& record, int first);
    [[noreturn]] void fail();
    [[noreturn]] void throwCutFile();
    void bump();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    // The file cut short under the store is damage, said before the page cache answers for it.
    IndexFileCutWatch cutWatch_;
    std::uint64_t revision_ = 0;
    std::optional<std::int64_t> observedDataVersion_;
    std::unique_ptr<IndexWordMatcher> matcher_;
    IndexTextFollowers followers_;
    std::unique_ptr<Statement> upsert_;
    std::unique_ptr<Statement> upsertGroup_; // a full group of the grouped upsert
    std::size_t upsertGroupSize_ = 0;
    int candidateLimit_ = 20000;
    // Rows a removal deletes to a transaction. A row leaves seven indexes and two word indexes,
    // their pages spread over the file: a transaction of a few rows rewrites most of those pages
    // for each few rows, so small batches took four times as long as one transaction for all
    // (300,000 rows). This many take a few seconds and lose little to their commits; a stop does
    // not wait for a batch's end, it interrupts it.
    std::size_t removalBatch_ = 50'000;
    // The most leaf pages of the word index a prefix may span to count as cheap to expand: about
    // 300 KB of the index, a few milliseconds. Follows the candidate limit, so a store tuned to
    // gather few candidates expands no prefix either.
    std::int64_t cheapExpansionLeaves_ = candidateLimit_ / 256;
    std::string path_;
    std::vector<sqlite3*> libraryReaders_; // read-only, opened for the first split read
    int libraryReadParts_ = 4;
    std::int64_t librarySplitRows_ = 100000;
};

} // namespace tamrel
