#include "index/IndexWordIndexLeaves.h"

#include <string>

namespace tamrel {

namespace {

// The full-text module keeps, for each leaf page on which a term begins, the first term of that
// page, with a leading byte naming the index ('0' for the terms themselves), and the page number
// shifted left by one (the low bit marks a doclist index). Within a segment the pages follow the
// terms, so each bound is one step of the directory's own order: the segments are visited one
// seek at a time, and the range runs from the last page starting below the prefix to the first
// starting above it.
constexpr const char* kLeavesSql =
    "WITH RECURSIVE segment(id) AS ("
    "  SELECT min(segid) FROM files_fts_idx"
    "  UNION ALL SELECT (SELECT min(segid) FROM files_fts_idx WHERE segid > segment.id)"
    "  FROM segment WHERE segment.id IS NOT NULL) "
    "SELECT coalesce(sum("
    "  coalesce((SELECT pgno FROM files_fts_idx WHERE segid = s.id AND term >= ?2"
    "            ORDER BY term LIMIT 1),"
    "           (SELECT pgno FROM files_fts_idx WHERE segid = s.id ORDER BY term DESC LIMIT 1)"
    "            + 2) / 2"
    "  - coalesce((SELECT pgno FROM files_fts_idx WHERE segid = s.id AND term < ?1"
    "              ORDER BY term DESC LIMIT 1),"
    "             (SELECT pgno FROM files_fts_idx WHERE segid = s.id ORDER BY term LIMIT 1)) / 2"
    "  + 1), 0) "
    "FROM segment AS s WHERE s.id IS NOT NULL";

} // namespace

std::optional<std::int64_t> wordIndexLeavesFor(sqlite3* db, std::string_view prefix) {
    const std::string low = "0" + std::string(prefix);
    // No term holds the byte 0xFF (it never occurs in UTF-8), so every term with the prefix sorts
    // before this bound.
    const std::string high = low + '\xFF';
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kLeavesSql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    // The terms are stored as blobs, and a text never compares equal to or above a blob.
    sqlite3_bind_blob(statement, 1, low.data(), static_cast<int>(low.size()), SQLITE_STATIC);
    sqlite3_bind_blob(statement, 2, high.data(), static_cast<int>(high.size()), SQLITE_STATIC);
    const int result = sqlite3_step(statement);
    std::optional<std::int64_t> leaves;
    if (result == SQLITE_ROW)
        leaves = sqlite3_column_int64(statement, 0);
    // Finalizing keeps the connection's error, for the caller to report.
    sqlite3_finalize(statement);
    return leaves;
}

} // namespace tamrel
