// The index's layout: the tables, indexes, views and triggers a new index is made with, and the
// upgrade of an index an earlier Tamrel wrote.
//
// Each file has a row in `files` with everything a list or a search filter reads of it, and its
// extracted text in a row of `file_texts` of the same number. Kept apart, the rows a search walks
// stay small (a few hundred bytes, a dozen or more to a page) whatever the texts hold; a text is
// read only where it is shown or searched. The word index reads names and texts through the view
// `file_words`; the store writes a record, row and text together, through the view
// `file_records`.
//
// An earlier index is upgraded into a new file beside it, built from its rows, texts, change
// stamps and word indexes, which takes the index's place (a rename) once it is whole: the
// earlier index stays as it was until then, and the new one holds nothing of the earlier rows'
// pages.

#include "common/Cancelled.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"
#include "index/IndexSearchIndexes.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tamrel {

namespace {

constexpr const char* kFilesTablesScript =
    "CREATE TABLE files (\n"
    "  path TEXT PRIMARY KEY, name TEXT NOT NULL, kind TEXT NOT NULL, size INTEGER NOT NULL,\n"
    "  created REAL NOT NULL, modified REAL NOT NULL, indexed REAL NOT NULL,\n"
    "  status TEXT NOT NULL, source TEXT, checksum TEXT, root TEXT NOT NULL, downloaded REAL\n"
    ");\n"
    "CREATE TABLE file_texts (file INTEGER PRIMARY KEY, content TEXT NOT NULL);";

// The indexes on `files`: by root, by date, by kind and date; everything a rescan compares, by
// root; and what a search walking the files newest first reads of each. (The download-group
// index is IndexSearchIndexes' own.)
constexpr const char* kFilesIndexesScript =
    "CREATE INDEX files_root ON files(root);\n"
    "CREATE INDEX files_modified ON files(modified);\n"
    "CREATE INDEX files_kind_modified ON files(kind, modified);\n"
    "CREATE INDEX files_scan ON files(root, path, size, modified, status, source, downloaded);\n"
    "CREATE INDEX files_newest ON files(modified, path, name);";

// The word index over names and texts, and the trigram index over names.
constexpr const char* kWordIndexSql =
    "CREATE VIRTUAL TABLE files_fts USING fts5(name, content, content='file_words', "
    "content_rowid='file', tokenize='unicode61 remove_diacritics 2')";
constexpr const char* kNameIndexSql =
    "CREATE VIRTUAL TABLE files_names USING fts5(name, content='files', content_rowid='rowid', "
    "tokenize='trigram')";

// Beside `files`: one row per file row (and per removed row, until its row id is reused) with
// a change stamp, the length of the row's text and a copy of the columns the library lists, so a
// reader learns what changed since a stamp without reading the rest. The stamp of every change
// is one more than the highest stamp so far.
constexpr const char* kChangesTableScript =
    "CREATE TABLE IF NOT EXISTS file_changes (\n"
    "  file INTEGER PRIMARY KEY, stamp INTEGER NOT NULL, removed INTEGER NOT NULL,\n"
    "  text_length INTEGER, status TEXT, source TEXT, checksum TEXT, root TEXT, downloaded REAL\n"
    ");\n"
    "CREATE UNIQUE INDEX IF NOT EXISTS file_changes_stamp ON file_changes(stamp);";

// The file system each connected folder lay on at its last completed scan.
constexpr const char* kRootFileSystemsTableScript =
    "CREATE TABLE IF NOT EXISTS root_file_systems (\n"
    "  root TEXT PRIMARY KEY, identity INTEGER NOT NULL, mount_point TEXT\n"
    ");";

// The file systems found mounted inside each connected folder at its last completed scan. Added
// after the layout's version was last raised: an index made before has no such table until a
// writing store opens it.
constexpr const char* kInnerMountsTableScript =
    "CREATE TABLE IF NOT EXISTS root_inner_mounts (\n"
    "  root TEXT NOT NULL, mount_point TEXT NOT NULL, identity INTEGER,\n"
    "  PRIMARY KEY (root, mount_point)\n"
    ");";

// The views and triggers that keep the word index, the name index and the change stamps in step
// with `files` and `file_texts`. A record's row is written before its text, and a row's text goes
// with the row.
constexpr const char* kViewsAndTriggersScript =
    "CREATE VIEW file_words(file, name, content) AS\n"
    "  SELECT t.file, f.name, t.content FROM file_texts AS t JOIN files AS f ON f.rowid = t.file;\n"
    "CREATE VIEW file_records(path, name, kind, size, created, modified, indexed, content, "
    "status, source, checksum, root, downloaded) AS\n"
    "  SELECT f.path, f.name, f.kind, f.size, f.created, f.modified, f.indexed, t.content, "
    "f.status, f.source, f.checksum, f.root, f.downloaded\n"
    "  FROM files AS f LEFT JOIN file_texts AS t ON t.file = f.rowid;\n"
    // Inserting a record inserts its row or updates the row of the same path in place (keeping
    // its row id), then does the same for its text; a text that did not change is not rewritten.
    "CREATE TRIGGER file_records_insert INSTEAD OF INSERT ON file_records BEGIN\n"
    "  INSERT INTO files(path,name,kind,size,created,modified,indexed,status,source,checksum,"
    "root,downloaded)\n"
    "    VALUES(new.path,new.name,new.kind,new.size,new.created,new.modified,new.indexed,"
    "new.status,new.source,new.checksum,new.root,new.downloaded)\n"
    "    ON CONFLICT(path) DO UPDATE SET name=excluded.name,kind=excluded.kind,"
    "size=excluded.size,created=excluded.created,modified=excluded.modified,"
    "indexed=excluded.indexed,status=excluded.status,source=excluded.source,"
    "checksum=excluded.checksum,root=excluded.root,downloaded=excluded.downloaded;\n"
    "  INSERT INTO file_texts(file, content) SELECT rowid, new.content FROM files "
    "WHERE path = new.path\n"
    "    ON CONFLICT(file) DO UPDATE SET content=excluded.content "
    "WHERE content IS NOT excluded.content;\n"
    "END;\n"
    "CREATE TRIGGER file_texts_insert AFTER INSERT ON file_texts BEGIN\n"
    "  INSERT INTO files_fts(rowid,name,content) SELECT new.file, name, new.content FROM files "
    "WHERE rowid = new.file;\n"
    "  UPDATE file_changes SET text_length = length(new.content) WHERE file = new.file;\n"
    "END;\n"
    "CREATE TRIGGER file_texts_update AFTER UPDATE OF content ON file_texts\n"
    "WHEN old.content IS NOT new.content BEGIN\n"
    "  INSERT INTO files_fts(files_fts,rowid,name,content) SELECT 'delete', old.file, name, "
    "old.content FROM files WHERE rowid = old.file;\n"
    "  INSERT INTO files_fts(rowid,name,content) SELECT new.file, name, new.content FROM files "
    "WHERE rowid = new.file;\n"
    "  UPDATE file_changes SET text_length = length(new.content) WHERE file = new.file;\n"
    "END;\n"
    "CREATE TRIGGER files_update AFTER UPDATE OF name ON files WHEN old.name IS NOT new.name "
    "BEGIN\n"
    "  INSERT INTO files_fts(files_fts,rowid,name,content) SELECT 'delete', old.rowid, old.name, "
    "content FROM file_texts WHERE file = old.rowid;\n"
    "  INSERT INTO files_fts(rowid,name,content) SELECT new.rowid, new.name, content "
    "FROM file_texts WHERE file = new.rowid;\n"
    "END;\n"
    "CREATE TRIGGER files_delete AFTER DELETE ON files BEGIN\n"
    "  INSERT INTO files_fts(files_fts,rowid,name,content) SELECT 'delete', old.rowid, old.name, "
    "content FROM file_texts WHERE file = old.rowid;\n"
    "  DELETE FROM file_texts WHERE file = old.rowid;\n"
    "END;\n"
    "CREATE TRIGGER files_names_insert AFTER INSERT ON files BEGIN\n"
    "  INSERT INTO files_names(rowid,name) VALUES(new.rowid,new.name);\n"
    "END;\n"
    "CREATE TRIGGER files_names_delete AFTER DELETE ON files BEGIN\n"
    "  INSERT INTO files_names(files_names,rowid,name) VALUES('delete',old.rowid,old.name);\n"
    "END;\n"
    "CREATE TRIGGER files_names_update AFTER UPDATE OF name ON files\n"
    "WHEN old.name IS NOT new.name BEGIN\n"
    "  INSERT INTO files_names(files_names,rowid,name) VALUES('delete',old.rowid,old.name);\n"
    "  INSERT INTO files_names(rowid,name) VALUES(new.rowid,new.name);\n"
    "END;\n"
    // The stamp is computed before the row is written, so it passes the row's own old stamp.
    // (An OR REPLACE here would be overruled by the conflict policy of the upsert that fires it.)
    // The text's length follows when the text is written.
    "CREATE TRIGGER file_changes_insert AFTER INSERT ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 0,\n"
    "    text_length = 0, status = new.status, source = new.source, checksum = new.checksum,\n"
    "    root = new.root, downloaded = new.downloaded WHERE file = new.rowid;\n"
    "  INSERT INTO file_changes SELECT new.rowid,\n"
    "    (SELECT coalesce(max(stamp), 0) + 1 FROM file_changes), 0, 0,\n"
    "    new.status, new.source, new.checksum, new.root, new.downloaded\n"
    "    WHERE NOT EXISTS (SELECT 1 FROM file_changes WHERE file = new.rowid);\n"
    "END;\n"
    "CREATE TRIGGER file_changes_update AFTER UPDATE ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 0,\n"
    "    status = new.status, source = new.source, checksum = new.checksum, root = new.root,\n"
    "    downloaded = new.downloaded WHERE file = new.rowid;\n"
    "END;\n"
    "CREATE TRIGGER file_changes_delete AFTER DELETE ON files BEGIN\n"
    "  UPDATE file_changes SET stamp = (SELECT max(stamp) + 1 FROM file_changes), removed = 1,\n"
    "    text_length = NULL, status = NULL, source = NULL, checksum = NULL, root = NULL,\n"
    "    downloaded = NULL WHERE file = old.rowid;\n"
    "END;";

// ---- Earlier layouts ----------------------------------------------------------------------
// Up to layout 3 each row of `files` held its text between its dates and its status, and the
// word index read both from `files`.

// The word index as layouts up to 3 declared it (SQLite keeps the statement as it was written,
// without IF NOT EXISTS). Its entries are those of the current declaration: only where it reads
// the names and texts from differs.
constexpr const char* kEarlierWordIndexSql =
    "CREATE VIRTUAL TABLE files_fts USING fts5(name, content, content='files', "
    "content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')";

// The earlier layouts' name index, declared as the current one is.
constexpr const char* kEarlierNameIndexSql = kNameIndexSql;

// How many steps of SQLite's machine an upgrade takes between two looks at its stop token.
constexpr int kStepsBetweenStopChecks = 1000;

// The shadow tables that hold a word index's entries: copied as they are, they are that index.
constexpr const char* kWordIndexShadows[] = {"data", "idx", "docsize", "config"};

} // namespace

namespace {

void runScript(sqlite3* db, const std::string& script) {
    char* message = nullptr;
    const int result = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    if (result == SQLITE_OK)
        return;
    std::string text = message != nullptr ? message : "Unknown error";
    sqlite3_free(message);
    throw databaseError(result, text);
}

// The statement SQLite keeps for the schema object `name` of the database `schema`; nothing when
// there is none.
std::optional<std::string> schemaSql(sqlite3* db, const std::string& name,
                                     const std::string& schema = "main") {
    sqlite3_stmt* prepared = nullptr;
    const std::string query =
        "SELECT coalesce(sql, '') FROM \"" + schema + "\".sqlite_master WHERE name = ?";
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        throw databaseError(db);
    }
    sqlite3_bind_text(prepared, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> sql;
    const int result = sqlite3_step(prepared);
    if (result == SQLITE_ROW)
        sql = reinterpret_cast<const char*>(sqlite3_column_text(prepared, 0));
    sqlite3_finalize(prepared);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throw databaseError(db);
    return sql;
}

// Whether the table `table` of the database `schema` has the column `column`.
bool hasColumn(sqlite3* db, const std::string& table, const std::string& column,
               const std::string& schema) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?, ?) WHERE name = ?", -1,
                           &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        throw IntelligenceError::database("Unable to inspect index schema");
    }
    sqlite3_bind_text(prepared, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(prepared, 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(prepared, 3, column.c_str(), -1, SQLITE_TRANSIENT);
    const int result = sqlite3_step(prepared);
    sqlite3_finalize(prepared);
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        throw databaseError(db);
    return result == SQLITE_ROW;
}

// Runs `body` in one write transaction; any failure rolls it all back.
template <typename Body> void inWriteTransaction(sqlite3* db, Body body) {
    runScript(db, "BEGIN IMMEDIATE;");
    try {
        body();
        runScript(db, "COMMIT;");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        throw;
    }
}

// Closes a connection on every path.
struct ClosingConnection {
    sqlite3* db = nullptr;
    ClosingConnection() = default;
    ClosingConnection(const ClosingConnection&) = delete;
    ClosingConnection& operator=(const ClosingConnection&) = delete;
    ~ClosingConnection() {
        if (db != nullptr)
            sqlite3_close(db);
    }
};

// Removes a file on every path unless it was kept.
struct RemovedUnlessKept {
    std::string path;
    bool kept = false;
    explicit RemovedUnlessKept(std::string removed) : path(std::move(removed)) {}
    RemovedUnlessKept(const RemovedUnlessKept&) = delete;
    RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;
    ~RemovedUnlessKept() {
        if (!kept)
            ::unlink(path.c_str());
    }
};

// Writes what the file system holds of `path` (a file, or with `folder` a folder) to the disk.
void syncToDisk(const std::string& path, bool folder) {
    UniqueFd fd(::open(path.c_str(),
                       O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW | O_NONBLOCK)));
    if (!fd || ::fsync(fd.get()) != 0)
        throwErrno(path);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Fills the current layout's tables in the main database of `db` from the earlier index attached
// as "earlier" (inside the caller's transaction): rows and texts under their row ids, the change
// stamps, the kept file systems, and the word and name indexes' entries where the earlier index
// declared them as this layout does (otherwise they are built afresh from the names and texts).
void fillFromEarlierIndex(sqlite3* db) {
    const std::string downloaded =
        hasColumn(db, "files", "downloaded", "earlier") ? "downloaded" : "NULL";
    sqlite3_stmt* version = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA earlier.user_version", -1, &version, nullptr) != SQLITE_OK ||
        sqlite3_step(version) != SQLITE_ROW) {
        sqlite3_finalize(version);
        throw databaseError(db);
    }
    const int earlierVersion = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);

    runScript(db, kFilesTablesScript);
    runScript(db, kChangesTableScript);
    runScript(db, kRootFileSystemsTableScript);
    runScript(db, kInnerMountsTableScript);
    runScript(db, "INSERT INTO files(rowid, path, name, kind, size, created, modified, indexed,\n"
                  "  status, source, checksum, root, downloaded)\n"
                  "  SELECT rowid, path, name, kind, size, created, modified, indexed, status,\n"
                  "  source, checksum, root, " +
                      downloaded + " FROM earlier.files ORDER BY rowid;");
    runScript(db, "INSERT INTO file_texts(file, content)\n"
                  "  SELECT rowid, coalesce(content, '') FROM earlier.files ORDER BY rowid;");
    if (earlierVersion >= 3 && schemaSql(db, "file_changes", "earlier"))
        runScript(db,
                  "INSERT INTO file_changes(file, stamp, removed, text_length, status, source,\n"
                  "  checksum, root, downloaded)\n"
                  "  SELECT file, stamp, removed, text_length, status, source, checksum, root,\n"
                  "  downloaded FROM earlier.file_changes ORDER BY file;");
    else // layouts up to 2 had no change stamps: every row gets one, its row id
        runScript(db,
                  "INSERT INTO file_changes(file, stamp, removed, text_length, status, source,\n"
                  "  checksum, root, downloaded)\n"
                  "  SELECT rowid, rowid, 0, length(content), status, source, checksum, root, " +
                      downloaded + " FROM earlier.files ORDER BY rowid;");
    if (schemaSql(db, "root_file_systems", "earlier"))
        runScript(db, "INSERT INTO root_file_systems(root, identity, mount_point)\n"
                      "  SELECT root, identity, mount_point FROM earlier.root_file_systems;");
    runScript(db, kFilesIndexesScript);

    runScript(db, std::string(kWordIndexSql) + ";\n" + kNameIndexSql + ";");
    auto copyEntries = [&](const std::string& index, const char* earlierSql) {
        if (schemaSql(db, index, "earlier") != std::optional<std::string>(earlierSql))
            return false;
        for (const char* shadow : kWordIndexShadows) {
            const std::string table = index + "_" + shadow;
            runScript(db, "DELETE FROM main." + table + ";\nINSERT INTO main." + table +
                              " SELECT * FROM earlier." + table + ";");
        }
        return true;
    };
    const bool wordsCopied = copyEntries("files_fts", kEarlierWordIndexSql);
    const bool namesCopied = copyEntries("files_names", kEarlierNameIndexSql);
    runScript(db, kViewsAndTriggersScript);
    if (!wordsCopied)
        runScript(db, "INSERT INTO files_fts(files_fts) VALUES('rebuild');");
    if (!namesCopied)
        runScript(db, "INSERT INTO files_names(files_names) VALUES('rebuild');");
    ensureSearchIndexes(db);
    runScript(db, "PRAGMA user_version=" + std::to_string(IndexStore::kLayoutVersion) + ";");
}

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

bool IndexStore::layoutNeedsUpgrade() {
    return schemaSql(db_, "files") && layoutVersion() < kLayoutVersion;
}

void IndexStore::applyLayout() {
    if (schemaSql(db_, "files")) {
        // Current (an earlier layout was upgraded before): nothing is written, unless the index
        // was made before the table of inner mounts.
        if (!schemaSql(db_, "root_inner_mounts"))
            execute(kInnerMountsTableScript);
        return;
    }
    inWriteTransaction(db_, [&] {
        // Looked at again inside the transaction: another connection may have just made it.
        if (!schemaSql(db_, "files"))
            createLayout();
    });
}

void IndexStore::createLayout() {
    execute(kFilesTablesScript);
    execute(kFilesIndexesScript);
    execute(std::string(kWordIndexSql) + ";\n" + kNameIndexSql + ";");
    execute(kChangesTableScript);
    execute(kRootFileSystemsTableScript);
    execute(kInnerMountsTableScript);
    execute(kViewsAndTriggersScript);
    ensureSearchIndexes(db_);
    execute("PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";");
}

void IndexStore::upgradeFile(const std::string& path, const std::stop_token& stop) {
    // Built under a name of its own beside the index. What an upgrade cut short left there is
    // made again (unlinking a link removes the link, never what it points at).
    const std::string fresh = path + "-upgrade";
    if (::unlink(fresh.c_str()) != 0 && errno != ENOENT)
        throwErrno(fresh);
    {
        UniqueFd created(
            ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!created)
            throwErrno(fresh);
    }
    RemovedUnlessKept removed{fresh};
    {
        ClosingConnection built;
        if (sqlite3_open_v2(fresh.c_str(), &built.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK)
            throw IntelligenceError::database("Unable to open index");
        registerSourceGroup(built.db);
        // A file that is no index until it is whole: no journal, no syncing until then. Its word
        // indexes' entries are copied into their tables as they are.
        sqlite3_db_config(built.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        runScript(built.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                            "PRAGMA mmap_size=0; PRAGMA busy_timeout=5000;");
        // A stop (Tamrel quitting) interrupts the copy within a few thousand steps of SQLite's
        // machine; the file being built then goes, and the earlier index was only read.
        sqlite3_progress_handler(
            built.db, kStepsBetweenStopChecks,
            [](void* token) {
                return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0;
            },
            const_cast<std::stop_token*>(&stop));
        {
            sqlite3_stmt* attach = nullptr;
            if (sqlite3_prepare_v2(built.db, "ATTACH DATABASE ? AS earlier", -1, &attach,
                                   nullptr) != SQLITE_OK) {
                sqlite3_finalize(attach);
                throw databaseError(built.db);
            }
            sqlite3_bind_text(attach, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            const int result = sqlite3_step(attach);
            sqlite3_finalize(attach);
            if (result != SQLITE_DONE)
                throw databaseError(built.db);
        }
        // The earlier index is read in one transaction that keeps its other writers waiting.
        try {
            inWriteTransaction(built.db, [&] { fillFromEarlierIndex(built.db); });
            sqlite3_progress_handler(built.db, 0, nullptr, nullptr);
            runScript(built.db, "DETACH DATABASE earlier; PRAGMA journal_mode=WAL;");
        } catch (...) {
            throwIfCancelled(stop);
            throw;
        }
        throwIfCancelled(stop);
    }
    syncToDisk(fresh, false);
    // Closing the earlier index's last connection emptied its write-ahead log and removed it: a
    // log still holding pages belongs to a connection elsewhere, and would be read into the new
    // file.
    struct stat log {};
    if (::lstat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0)
        throw IntelligenceError::database(
            "The index is open in another program, so it cannot be brought up to date. Close it "
            "and open Tamrel again.");
    if (::rename(fresh.c_str(), path.c_str()) != 0)
        throwErrno(path);
    removed.kept = true;
    syncToDisk(folderOf(path), true);
}

} // namespace tamrel
