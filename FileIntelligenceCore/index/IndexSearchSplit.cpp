// A search with many candidates tests each of them by reading its row, and each row sits on a
// page of its own: the time goes to waiting for memory, not to the tests. Two connections waiting
// at once halve it. The candidates are split in two halves by row id; each connection answers the
// page query over its half (the first limit + offset rows), inside a read transaction that sees
// the same state of the index, and the two pages are merged. Each connection maps the file on its
// own, and a page it reads first costs it a fault: so each always takes the same half of the
// same candidates, and the page maps of both stay warm for a search made again.

#include "common/Cancelled.h"
#include "index/IndexSearchHelper.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace tamrel {

namespace {

// A row of a half's page and what the page is ordered by.
struct OrderedRow {
    std::int64_t rowid = 0;
    double modified = 0;
    std::string path;
};

// The page's order: newest first, ties by path as SQLite compares texts (byte by byte).
bool comesBefore(const OrderedRow& a, const OrderedRow& b) {
    if (a.modified != b.modified)
        return a.modified > b.modified;
    return a.path < b.path;
}

std::int64_t highestChangeStamp(sqlite3* db) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT coalesce(max(stamp), 0) FROM file_changes", -1, &query,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(query);
        throw databaseError(db);
    }
    const int result = sqlite3_step(query);
    const std::int64_t stamp = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    if (result != SQLITE_ROW)
        throw databaseError(db);
    return stamp;
}

using PartBinder = std::function<void(sqlite3_stmt*, const std::vector<std::int64_t>&, std::int64_t,
                                      std::int64_t)>;

// Answers the page query `sql` (its first column the row id, then the date and the path) over
// `part`, its first `count` rows into `rows`; clears `datesAreNumbers` when a date is not a
// number (SQL orders those apart from numbers).
void answerPart(sqlite3* db, const std::string& sql, const PartBinder& bind,
                const std::vector<std::int64_t>& part, std::vector<OrderedRow>& rows,
                std::atomic<bool>& datesAreNumbers, std::int64_t count,
                const std::stop_token& stop) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        throw databaseError(db);
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> page(prepared, &sqlite3_finalize);
    ProgressGuard progress(db, stop);
    bind(prepared, part, count, 0);
    int result;
    while ((result = sqlite3_step(prepared)) == SQLITE_ROW) {
        const int type = sqlite3_column_type(prepared, 1);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            datesAreNumbers = false;
        const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 2));
        rows.push_back({sqlite3_column_int64(prepared, 0), sqlite3_column_double(prepared, 1),
                        std::string(path == nullptr ? "" : path,
                                    static_cast<std::size_t>(sqlite3_column_bytes(prepared, 2)))});
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        throw databaseError(db);
}

} // namespace

std::optional<std::vector<std::int64_t>>
IndexStore::searchCandidatesOnTwoConnections(const std::string& sql, const CandidateBinder& bind,
                                             const std::vector<std::int64_t>& candidates,
                                             std::int64_t limit, std::int64_t offset,
                                             const std::stop_token& stop) {
    if (candidates.size() < std::max<std::size_t>(searchSplitCandidates_, 2))
        return std::nullopt;
    SearchHelper* helper = searchHelper();
    if (helper == nullptr)
        return std::nullopt;
    sqlite3* other = helper->db();
    if (sqlite3_exec(other, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    struct EndRead {
        sqlite3* db;
        IndexWordMatcher& matcher;
        ~EndRead() {
            matcher.reset();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    } endRead{other, helper->matcher()};
    // Every write to `files` raises the highest stamp, so an equal stamp is an equal state.
    try {
        if (highestChangeStamp(other) != highestChangeStamp(db_))
            return std::nullopt;
    } catch (const IntelligenceError&) {
        return std::nullopt;
    }
    helper->matcher().setWordsOf(*matcher_);

    // The page query, also yielding what its rows are ordered by.
    const std::string select = "SELECT files.rowid FROM files WHERE ";
    if (!sql.starts_with(select))
        return std::nullopt;
    const std::string ordered = "SELECT files.rowid, files.modified, files.path FROM files WHERE " +
                                sql.substr(select.size());
    const auto middle = candidates.begin() + static_cast<std::ptrdiff_t>(candidates.size() / 2);
    const std::vector<std::int64_t> first(candidates.begin(), middle);
    const std::vector<std::int64_t> second(middle, candidates.end());
    const std::int64_t count = limit + offset;

    std::vector<OrderedRow> firstRows;
    std::vector<OrderedRow> secondRows;
    std::atomic<bool> datesAreNumbers = true;
    std::exception_ptr otherError;
    {
        std::jthread tester([&] {
            try {
                answerPart(other, ordered, bind, second, secondRows, datesAreNumbers, count, stop);
            } catch (...) {
                otherError = std::current_exception();
            }
        });
        answerPart(db_, ordered, bind, first, firstRows, datesAreNumbers, count, stop);
    }
    throwIfCancelled(stop);
    if (otherError)
        std::rethrow_exception(otherError);
    if (!datesAreNumbers)
        return std::nullopt;

    std::vector<OrderedRow> merged;
    merged.reserve(firstRows.size() + secondRows.size());
    std::merge(std::make_move_iterator(firstRows.begin()), std::make_move_iterator(firstRows.end()),
               std::make_move_iterator(secondRows.begin()),
               std::make_move_iterator(secondRows.end()), std::back_inserter(merged), comesBefore);
    std::vector<std::int64_t> page;
    for (std::size_t at = static_cast<std::size_t>(offset);
         at < merged.size() && page.size() < static_cast<std::size_t>(limit); ++at)
        page.push_back(merged[at].rowid);
    return page;
}

} // namespace tamrel
