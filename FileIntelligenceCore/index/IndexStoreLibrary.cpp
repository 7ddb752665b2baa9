// The layout version and its migrations, the change stamps and the light reads of changed rows.

#include "common/Cancelled.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"
#include "index/LibraryRowDecoder.h"

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace tamrel {

namespace {

// Beside `files`: one row per file row (and per removed row, until its row id is reused) with
// the change stamp and the columns that `files` stores after the text, so the library is read
// without walking past any text. Kept in step by triggers; the stamp of every change is one more
// than the highest stamp so far.
constexpr const char* kChangesScript =
    "CREATE TABLE IF NOT EXISTS file_changes (\n"
    "  file INTEGER PRIMARY KEY, stamp INTEGER NOT NULL, removed INTEGER NOT NULL,\n"
    "  text_length INTEGER, status TEXT, source TEXT, checksum TEXT, root TEXT, downloaded REAL\n"
    ");\n"
    "CREATE UNIQUE INDEX IF NOT EXISTS file_changes_stamp ON file_changes(stamp);\n"
    // The stamp is computed before the row is written, so it passes the row's own old stamp.
    // (An OR REPLACE here would be overruled by the conflict policy of the upsert that fires it.)
    "CREATE TRIGGER IF NOT EXISTS file_changes_insert AFTER INSERT ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 0,\n"
    "    text_length = length(new.content), status = new.status, source = new.source,\n"
    "    checksum = new.checksum, root = new.root, downloaded = new.downloaded\n"
    "    WHERE file = new.rowid;\n"
    "  INSERT INTO file_changes SELECT new.rowid,\n"
    "    (SELECT coalesce(max(stamp), 0) + 1 FROM file_changes), 0, length(new.content),\n"
    "    new.status, new.source, new.checksum, new.root, new.downloaded\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM file_changes WHERE file = new.rowid);\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS file_changes_update AFTER UPDATE ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 0,\n"
    "    text_length = length(new.content), status = new.status, source = new.source,\n"
    "    checksum = new.checksum, root = new.root, downloaded = new.downloaded\n"
    "    WHERE file = new.rowid;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS file_changes_delete AFTER DELETE ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 1,\n"
    "    text_length = NULL, status = NULL, source = NULL, checksum = NULL, root = NULL,\n"
    "    downloaded = NULL WHERE file = old.rowid;\n"
    "END;\n"
    "INSERT OR REPLACE INTO file_changes SELECT rowid, rowid, 0, length(content), status, source,\n"
    "  checksum, root, downloaded FROM files;";

} // namespace

int IndexStore::layoutVersion() {
    Statement version = statement("PRAGMA user_version");
    if (sqlite3_step(version.get()) != SQLITE_ROW)
        fail();
    return sqlite3_column_int(version.get(), 0);
}

void IndexStore::refuseNewerLayout() {
    const int version = layoutVersion();
    if (version > kLayoutVersion)
        throw IntelligenceError::database(
            "This index was written by a newer version of Tamrel (layout " +
            std::to_string(version) + ", this version reads up to " +
            std::to_string(kLayoutVersion) +
            "). Update Tamrel to open it; the index was left as "
            "it is.");
}

// Brings an older layout up to date step by step, each step in one transaction with the version
// it reaches; a current index is not written.
void IndexStore::migrateLayout() {
    if (layoutVersion() >= kLayoutVersion)
        return;
    execute("BEGIN IMMEDIATE;");
    try {
        // Versions 0 to 2 had no change stamps; every existing row gets one.
        execute(kChangesScript);
        execute("PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";");
        execute("COMMIT;");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
}

IndexStore::LibraryChanges IndexStore::libraryChangesSince(std::int64_t stamp,
                                                           std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    Statement changed = statement(
        std::string("SELECT c.stamp, c.removed, c.file, ") + LibraryRowDecoder::kColumns +
        " FROM file_changes AS c LEFT JOIN files AS f ON f.rowid = c.file WHERE c.stamp > ? "
        "ORDER BY c.stamp");
    changed.bindInt64(1, stamp);
    ProgressGuard progress(db_, stop);
    LibraryRowDecoder decoder;
    LibraryChanges changes;
    changes.stamp = stamp;
    int result;
    while ((result = sqlite3_step(changed.get())) == SQLITE_ROW) {
        throwIfCancelled(stop);
        sqlite3_stmt* s = changed.get();
        changes.stamp = sqlite3_column_int64(s, 0);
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

std::vector<std::string> IndexStore::storedRoots(std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    Statement query = statement("SELECT DISTINCT root FROM files");
    ProgressGuard progress(db_, stop);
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
    Statement query = statement("SELECT content FROM files WHERE path = ?");
    query.bindText(1, path);
    ProgressGuard progress(db_, stop);
    const int result = sqlite3_step(query.get());
    throwIfCancelled(stop);
    if (result == SQLITE_DONE)
        return std::nullopt;
    if (result != SQLITE_ROW)
        fail();
    return query.columnText(0);
}

void IndexStore::forEachRecord(const std::function<bool(FileRecord&&)>& visit,
                               std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    inReadTransaction(db_, [&] {
        Statement all = statement(std::string("SELECT ") + Statement::kRecordColumns +
                                  " FROM files ORDER BY modified DESC, path ASC");
        ProgressGuard progress(db_, stop);
        sqlite3_stmt* s = all.get();
        int result;
        while ((result = sqlite3_step(s)) == SQLITE_ROW) {
            throwIfCancelled(stop);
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
