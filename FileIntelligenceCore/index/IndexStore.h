#pragma once

#include "common/Date.h"
#include "index/FileRecord.h"
#include "index/IndexSearch.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

struct sqlite3;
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
    // the file 0600. Throws on the first failure; no store exists then.
    explicit IndexStore(const std::string& path);

    // Same, with the number of full-text candidates above which a text search reads the files
    // newest first instead of gathering its candidates (a tuning knob; results never depend on
    // it).
    IndexStore(const std::string& path, int searchCandidateLimit);
    ~IndexStore();
    IndexStore(const IndexStore&) = delete;
    IndexStore& operator=(const IndexStore&) = delete;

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

    // Deletes the rows of `paths` in one transaction; on failure the table is left as it was.
    void remove(const std::vector<std::string>& paths);

    // Deletes every row whose root equals `rootPath` exactly.
    void removeRoot(const std::string& rootPath);

    // Deletes every row, rebuilds the full-text tables, truncates the write-ahead log and compacts
    // the file.
    void clear();

private:
    class Statement;

    Statement statement(const std::string& sql);
    // The upsert statement, prepared once and reset after every use: compiling it (with its
    // triggers) costs as much as writing a small record.
    Statement& upsertStatement();
    std::vector<FileRecord> rows(Statement& statement, const std::stop_token& stop);
    class ReadTransaction;
    // The row ids `sql` (with `value` bound) yields, or nothing when there are more than `limit`.
    std::optional<std::vector<std::int64_t>> rowidsUpTo(const std::string& sql,
                                                        const std::string& value, int limit,
                                                        const std::stop_token& stop);
    // The page among `candidates` (row ids that include every row the text can match); the word
    // test is the set `wordMatches` when given, else each row is tested for the words.
    std::vector<FileRecord>
    searchCandidates(const CompiledSearch& compiled, const std::vector<std::int64_t>& candidates,
                     const std::optional<std::vector<std::int64_t>>& wordMatches,
                     std::int64_t limit, std::int64_t offset, const std::stop_token& stop);
    std::vector<FileRecord> searchCompiled(const CompiledSearch& compiled, std::int64_t limit,
                                           std::int64_t offset, const std::stop_token& stop);
    std::vector<FileRecord> searchNewestFirst(const CompiledSearch& compiled, std::int64_t limit,
                                              std::int64_t offset, const std::stop_token& stop);
    void execute(const std::string& script);
    static void bindRecord(Statement& statement, const FileRecord& record);
    [[noreturn]] void fail();
    void bump();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::uint64_t revision_ = 0;
    std::optional<std::int64_t> observedDataVersion_;
    std::unique_ptr<IndexWordMatcher> matcher_;
    std::unique_ptr<Statement> upsert_;
    int candidateLimit_ = 20000;
};

} // namespace tamrel
