// The light reads of the library: the rows changed since a stamp, the stored roots, one text, and
// the walk over every full record.

#include "common/Cancelled.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"
#include "index/LibraryRowDecoder.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace tamrel {

// Reads the index on the store's own connection, for callers that need less than the full library
// list. Each method takes the lock, prepares a statement and installs a ProgressGuard that can
// interrupt a long step, then steps until no row comes. The stop token is checked again before the
// step result is judged, so a cancelled read ends as cancelled and not as a database error.
IndexStore::LibraryChanges IndexStore::libraryChangesSince(std::int64_t stamp,
                                                           std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    Statement changed = statement(
        std::string("SELECT c.stamp, c.removed, c.file, ") + LibraryRowDecoder::kColumns +
        " FROM file_changes AS c LEFT JOIN files AS f ON f.rowid = c.file WHERE c.stamp > ? "
        "ORDER BY c.stamp");
    changed.bindInt64(1, stamp);
    ProgressGuard progress(db_, stop, &cutWatch_);
    LibraryRowDecoder decoder;
    LibraryChanges changes;
    // With no newer rows the caller gets its own stamp back. Otherwise the ascending order leaves
    // the highest one: changes 8 and 10 read since 7 return 10.
    changes.stamp = stamp;
    int result;
    while ((result = sqlite3_step(changed.get())) == SQLITE_ROW) {
        throwIfCancelled(stop);
        sqlite3_stmt* s = changed.get();
        changes.stamp = sqlite3_column_int64(s, 0);
        // Column 3 is the decoder's first, the row id. It is NULL when the join finds no file, so
        // such a change counts as removed even with its flag at 0.
        if (sqlite3_column_int(s, 1) != 0 || sqlite3_column_type(s, 3) == SQLITE_NULL)
            changes.removed.push_back(sqlite3_column_int64(s, 2));
        else
            changes.changed.push_back(decoder.decode(s, 3));
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return changes;
}

// Roots /a, /a, /b make the recursion yield /a, /b and then NULL, which ends it and is filtered
// out. An empty table yields just the NULL, hence no roots.
std::vector<std::string> IndexStore::storedRoots(std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    // One look into the index of roots per root, however many rows each has: every search asks.
    Statement query =
        statement("WITH RECURSIVE stored(root) AS (SELECT min(root) FROM files UNION ALL\n"
                  "  SELECT (SELECT min(root) FROM files WHERE root > stored.root) FROM stored\n"
                  "  WHERE stored.root IS NOT NULL)\n"
                  "SELECT root FROM stored WHERE root IS NOT NULL");
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<std::string> roots;
    int result;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW)
        roots.push_back(query.columnText(0));
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return roots;
}

std::optional<std::string> IndexStore::text(const std::string& path, std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    Statement query = statement("SELECT t.content FROM files AS f LEFT JOIN file_texts AS t "
                                "ON t.file = f.rowid WHERE f.path = ?");
    query.bindText(1, path);
    ProgressGuard progress(db_, stop, &cutWatch_);
    const int result = sqlite3_step(query.get());
    throwIfCancelled(stop);
    // An unknown path gives no value, while a known file without stored text gives an empty string
    // through the left join.
    if (result == SQLITE_DONE)
        return std::nullopt;
    if (result != SQLITE_ROW)
        fail();
    return query.columnText(0);
}

// The lock and the read transaction last for the whole walk, visits included. An exception from
// `visit` rolls back and propagates.
void IndexStore::forEachRecord(const std::function<bool(FileRecord&&)>& visit,
                               std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    inReadTransaction(db_, [&] {
        Statement all =
            statement(std::string("SELECT ") + Statement::kRecordColumns + " FROM " +
                      Statement::kRecordTables + " ORDER BY f.modified DESC, f.path ASC");
        ProgressGuard progress(db_, stop, &cutWatch_);
        sqlite3_stmt* s = all.get();
        int result;
        while ((result = sqlite3_step(s)) == SQLITE_ROW) {
            throwIfCancelled(stop);
            // A false from `visit` ends the walk early as a success; the 0 is there because
            // inReadTransaction stores the body's result.
            if (!visit(all.record()))
                return 0;
        }
        throwIfCancelled(stop);
        if (result != SQLITE_DONE)
            fail();
        return 0;
    });
}

} // namespace tamrel
