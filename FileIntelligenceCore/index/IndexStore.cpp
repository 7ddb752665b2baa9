#include "index/IndexStore.h"

#include "common/AtomicFile.h"
#include "common/Cancelled.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"
#include "index/DownloadOrigin.h"
#include "index/IndexSearchIndexes.h"
#include "index/IndexStoreStatement.h"
#include "index/IndexWordMatcher.h"
#include "index/IntelligenceError.h"

#include <algorithm>
#include <fcntl.h>
#include <sqlite3.h>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

constexpr const char* kSettingsScript = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                                        "PRAGMA secure_delete=ON; PRAGMA busy_timeout=5000;";

// No connection reads the file through a memory map: a file cut short under a map (by another
// program, a copy written back) raises SIGBUS on the next page past its end, at any moment of a
// read, where a copied page comes back short and SQLite reports the index as damaged. Said even
// where it is the default, in case SQLite was built with a map.
constexpr const char* kNoMemoryMapScript = "PRAGMA mmap_size=0;";
// Connection settings that only change speed. The write-ahead log is copied back into the
// database (with a sync of each file) after about 40 MB instead of 4 MB: with one commit per
// record those syncs cost more than the writes themselves.
constexpr const char* kTuningScript = "PRAGMA wal_autocheckpoint=10000;";
// The pages a search reads again and again (the rows of its results, the upper pages of the
// indexes) stay in a cache of 24 MiB instead of SQLite's 2 MB, where each would be read from the
// file again by every search. A name search over a million files reads about 4,000 pages: a
// cache of 16 MiB holds fewer (each page has its bookkeeping too) and so keeps none of them, each
// pushed out before the next search reads it again. The cache grows only as pages are read, and
// each page it grows by costs its first search a fresh page of memory: a larger cache slows the
// first searches of a process that read the most. A file cut short meanwhile is caught by the
// store's cut watch before the cache answers for it.
constexpr const char* kCacheScript = "PRAGMA cache_size=-24576;";

// The values a record binds, one parameter each.
constexpr int kRecordParameters = 13;

// Records written by one statement of a grouped upsert. Every statement that writes inside a
// transaction makes the full-text tables write out what they hold so far (SQLite's statement
// savepoint), so a statement per record leaves a tiny segment per record for the tables to merge
// again and again; a statement per group of records writes one.
constexpr std::size_t kRecordsPerStatement = 1000;

// The upsert of `count` records in one statement: a new path is inserted, a known one updated in
// place, row and text (the layout's record view does both, record by record, in order).
std::string upsertSql(std::size_t count) {
    std::string sql = "INSERT INTO file_records(path,name,kind,size,created,modified,indexed,"
                      "content,status,source,checksum,root,downloaded) VALUES";
    for (std::size_t i = 0; i < count; ++i)
        sql += i == 0 ? "(?,?,?,?,?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?,?,?,?,?)";
    return sql;
}

// tamrel_words_match(name, content): whether the row matches the current search's words.
void wordsMatchFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* matcher = static_cast<IndexWordMatcher*>(sqlite3_user_data(context));
    if (argc != 2) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto view = [](sqlite3_value* value) {
        const unsigned char* text = sqlite3_value_text(value);
        return text == nullptr
                   ? std::string_view()
                   : std::string_view(reinterpret_cast<const char*>(text),
                                      static_cast<std::size_t>(sqlite3_value_bytes(value)));
    };
    std::string_view name = view(argv[0]);
    std::string_view content = view(argv[1]);
    sqlite3_result_int(context, matcher->matches(name, content) ? 1 : 0);
}

// Closes a connection when an opening step fails, so a failed open leaves nothing behind.
struct ConnectionGuard {
    sqlite3*& db;
    bool released = false;
    ~ConnectionGuard() {
        if (!released && db != nullptr) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
};

// The sentence for an index path that holds a link, folder, pipe or device instead of a file.
std::string notAFileMessage(const std::string& path) {
    return path + " is not a regular file. Tamrel opens only a regular file as its index; move "
                  "the item away and open Tamrel again.";
}

// SQLite keeps its journals beside the database under these suffixes.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Refuses an index whose path, or one of its journals' paths, holds anything but a regular file:
// SQLite would follow a link there or block on a pipe.
void refuseSpecialCompanions(const std::string& path) {
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = path + suffix;
        struct stat info {};
        if (::lstat(companion.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            throw IntelligenceError::database(notAFileMessage(companion));
    }
}

// Opens (creating 0600 when missing) the index file without following a link or blocking, refuses
// anything but a regular file and makes it private through that descriptor. Returns the file's
// device and inode, so the connection SQLite opens afterwards can be checked to be the same file.
std::pair<dev_t, ino_t> prepareIndexFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd && errno == ELOOP)
        throw IntelligenceError::database(notAFileMessage(path));
    if (!fd && errno == EISDIR)
        throw IntelligenceError::database(notAFileMessage(path));
    if (!fd)
        throwErrno(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwErrno(path);
    if (!S_ISREG(info.st_mode))
        throw IntelligenceError::database(notAFileMessage(path));
    if ((info.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0)
        throwErrno(path);
    refuseSpecialCompanions(path);
    return {info.st_dev, info.st_ino};
}

// Refuses an index that is not a regular file before SQLite opens it for reading.
void refuseSpecialIndex(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw IntelligenceError::database(notAFileMessage(path));
    refuseSpecialCompanions(path);
}

// Whether this process may write the database and create files beside it (SQLite keeps its
// journals next to the database). A database that does not exist yet counts as writable: opening
// it creates it, or fails with a clear error.
bool mayWriteBeside(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) != 0)
        return true;
    const std::string folder = paths::parent(paths::standardize(path));
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The "file:" address of `path` with the query `query`, for opening with SQLITE_OPEN_URI.
std::string fileUri(const std::string& path, const std::string& query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri + "?" + query;
}

sqlite3* openReadOnlyConnection(const std::string& path, const std::string& query) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(fileUri(path, query).c_str(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI |
                                           SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                                       nullptr);
    if (opened != SQLITE_OK || handle == nullptr) {
        if (handle != nullptr)
            sqlite3_close(handle);
        throw IntelligenceError::database("Unable to open index");
    }
    return handle;
}

// A read-only connection to the database at `path`. Reading a database in write-ahead mode needs
// its shared-memory file; when no writer is left and the folder cannot be written, that file
// cannot be made, and the database is read as a file nobody changes.
sqlite3* openReadingConnection(const std::string& path) {
    refuseSpecialIndex(path);
    sqlite3* handle = openReadOnlyConnection(path, "mode=ro");
    const int probe =
        sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((probe & 0xFF) != SQLITE_READONLY && (probe & 0xFF) != SQLITE_CANTOPEN)
        return handle; // readable, or broken in a way the caller reports
    sqlite3_close(handle);
    return openReadOnlyConnection(path, "mode=ro&immutable=1");
}

} // namespace

void IndexStore::throwCutFile() {
    throw IntelligenceError::damaged(path_ + " is shorter than the index it held");
}

void IndexStore::fail() {
    if (cutWatch_.found())
        throwCutFile();
    throw databaseError(db_);
}

void IndexStore::bump() {
    revision_ += 1; // unsigned: wraps around
}

void IndexStore::execute(const std::string& script) {
    char* message = nullptr;
    int result = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message);
    if (result == SQLITE_OK)
        return;
    std::string text = message != nullptr ? message : "Unknown error";
    sqlite3_free(message);
    throw databaseError(result, text);
}

IndexStore::Statement IndexStore::statement(const std::string& sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK ||
        prepared == nullptr) {
        sqlite3_finalize(prepared);
        fail();
    }
    return Statement(prepared);
}

IndexStore::IndexStore(const std::string& path, int searchCandidateLimit) : IndexStore(path) {
    candidateLimit_ = searchCandidateLimit;
    cheapExpansionLeaves_ = searchCandidateLimit / 256;
}

IndexStore::IndexStore(const std::string& path) : path_(path) {
    if (!mayWriteBeside(path)) {
        // An index in a folder this process cannot write to can still be searched, as long as
        // it needs no update.
        openForReading(path, "This index needs updating, but Tamrel cannot write to its folder. "
                             "Allow writing there and open it again.");
        return;
    }
    createDirectories(paths::parent(paths::standardize(path)), 0700);
    openWriting(path);
    if (layoutNeedsUpgrade()) {
        closeConnections();
        upgradeFile(path);
        openWriting(path);
    }
    ConnectionGuard guard{db_};
    applyLayout();

    matcher_ = std::make_unique<IndexWordMatcher>(db_);
    if (sqlite3_create_function_v2(db_, "tamrel_words_match", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   matcher_.get(), &wordsMatchFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        fail();

    ensureSearchIndexes(db_);
    registerRowidList(db_);

    // The journals SQLite made beside the database follow its mode; they must be files as well.
    refuseSpecialCompanions(path);
    guard.released = true;
}

void IndexStore::openWriting(const std::string& path) {
    const auto [device, inode] = prepareIndexFile(path);
    sqlite3* handle = nullptr;
    int opened = sqlite3_open_v2(path.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                     SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
    if (opened != SQLITE_OK || handle == nullptr) {
        if (handle != nullptr)
            sqlite3_close(handle);
        throw IntelligenceError::database("Unable to open index");
    }
    db_ = handle;
    ConnectionGuard guard{db_};
    registerSourceGroup(db_);
    {
        // The file SQLite opened is the one made private above, not one swapped in meanwhile.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != device ||
            info.st_ino != inode)
            throw IntelligenceError::database(notAFileMessage(path));
    }
    execute(kSettingsScript);
    execute(kNoMemoryMapScript);
    execute(kTuningScript);
    execute(kCacheScript);
    refuseNewerLayout();
    cutWatch_.watch(path);
    guard.released = true;
}

bool IndexStore::needsUpgrade(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return false;
    sqlite3* handle = nullptr;
    try {
        handle = openReadingConnection(path);
    } catch (const std::exception&) {
        return false;
    }
    sqlite3_busy_timeout(handle, 5000);
    auto firstInteger = [handle](const char* sql) -> std::optional<int> {
        sqlite3_stmt* prepared = nullptr;
        std::optional<int> value;
        if (sqlite3_prepare_v2(handle, sql, -1, &prepared, nullptr) == SQLITE_OK &&
            sqlite3_step(prepared) == SQLITE_ROW)
            value = sqlite3_column_int(prepared, 0);
        sqlite3_finalize(prepared);
        return value;
    };
    const std::optional<int> tables =
        firstInteger("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'files'");
    const std::optional<int> version = firstInteger("PRAGMA user_version");
    sqlite3_close(handle);
    return tables.value_or(0) > 0 && version && *version < kLayoutVersion;
}

void IndexStore::upgrade(const std::string& path, const std::stop_token& stop) {
    if (!mayWriteBeside(path))
        return;
    {
        // Opened as a writer would, then closed: the last connection's close writes what its
        // write-ahead log held into the file, which the upgrade then reads.
        IndexStore earlier;
        earlier.path_ = path;
        earlier.openWriting(path);
        if (!earlier.layoutNeedsUpgrade())
            return;
        earlier.closeConnections();
    }
    upgradeFile(path, stop);
}

IndexStore::IndexStore(const std::string& path, ReadOnly) : path_(path) {
    openForReading(path, "Unable to read an index that was not brought up to date");
}

void IndexStore::openForReading(const std::string& path, const std::string& staleLayoutMessage) {
    db_ = openReadingConnection(path);
    ConnectionGuard guard{db_};
    registerSourceGroup(db_);
    registerRowidList(db_);
    execute("PRAGMA busy_timeout=5000;");
    execute(kNoMemoryMapScript);
    execute(kCacheScript);
    refuseNewerLayout();
    cutWatch_.watch(path);
    if (layoutVersion() < kLayoutVersion)
        throw IntelligenceError::database(staleLayoutMessage);
    matcher_ = std::make_unique<IndexWordMatcher>(db_);
    if (sqlite3_create_function_v2(db_, "tamrel_words_match", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                   matcher_.get(), &wordsMatchFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        fail();
    guard.released = true;
}

IndexStore::~IndexStore() {
    std::lock_guard lock(mutex_);
    closeConnections();
}

void IndexStore::close() {
    std::lock_guard lock(mutex_);
    closeConnections();
}

void IndexStore::closeConnections() {
    upsert_.reset();
    upsertGroup_.reset();
    matcher_.reset();
    followers_.forget();
    for (sqlite3* reader : libraryReaders_)
        sqlite3_close(reader);
    libraryReaders_.clear();
    if (db_ != nullptr)
        sqlite3_close(db_);
    db_ = nullptr;
}

std::unique_lock<std::mutex> IndexStore::lockOpen() {
    std::unique_lock lock(mutex_);
    if (db_ == nullptr)
        throw IntelligenceError::database("The index was closed");
    if (cutWatch_.cut())
        throwCutFile();
    return lock;
}

std::uint64_t IndexStore::changeRevision() {
    const auto lock = lockOpen();
    Statement version = statement("PRAGMA data_version");
    if (sqlite3_step(version.get()) != SQLITE_ROW)
        fail();
    std::int64_t value = sqlite3_column_int64(version.get(), 0);
    if (observedDataVersion_ && *observedDataVersion_ != value)
        bump();
    observedDataVersion_ = value;
    return revision_;
}

void IndexStore::bindRecord(Statement& statement, const FileRecord& record, int first) {
    statement.bindText(first + 0, record.path);
    statement.bindText(first + 1, record.name);
    statement.bindText(first + 2, std::string(rawValue(record.kind)));
    statement.bindInt64(first + 3, record.size);
    statement.bindDouble(first + 4, record.createdAt);
    statement.bindDouble(first + 5, record.modifiedAt);
    statement.bindDouble(first + 6, record.indexedAt);
    statement.bindText(first + 7, record.content);
    statement.bindText(first + 8, record.contentStatus);
    statement.bindText(first + 9, record.sourceURL);
    statement.bindText(first + 10, record.sha256);
    statement.bindText(first + 11, record.rootPath);
    statement.bindDouble(first + 12, record.downloadedAt);
}

IndexStore::Statement& IndexStore::upsertStatement() {
    if (!upsert_) {
        sqlite3_stmt* prepared = nullptr;
        const std::string sql = upsertSql(1);
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                               nullptr) != SQLITE_OK ||
            prepared == nullptr) {
            sqlite3_finalize(prepared);
            fail();
        }
        upsert_ = std::make_unique<Statement>(prepared);
    }
    return *upsert_;
}

namespace {

// Leaves the cached statement reset and without bound texts, whatever happened while it ran.
struct ResetAfterUse {
    sqlite3_stmt* statement;
    ~ResetAfterUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

} // namespace

void IndexStore::upsert(const FileRecord& record) {
    const auto lock = lockOpen();
    Statement& upsert = upsertStatement();
    ResetAfterUse resetAfterUse{upsert.get()};
    bindRecord(upsert, record, 1);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE)
        fail();
    bump();
}

void IndexStore::upsert(const std::vector<FileRecord>& records) {
    const auto lock = lockOpen();
    if (records.empty())
        return;
    // One commit for the whole list, and one statement for each group of records: the
    // full-text tables then write a few segments instead of one per record, which is most of the
    // cost of a single upsert.
    execute("BEGIN IMMEDIATE");
    try {
        // As many records as the statement's parameters allow (a build may lower the limit).
        const auto group = std::max<std::size_t>(
            1,
            std::min(kRecordsPerStatement,
                     static_cast<std::size_t>(sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) /
                                              kRecordParameters)));
        for (std::size_t start = 0; start < records.size(); start += group) {
            const std::size_t count = std::min(group, records.size() - start);
            std::optional<Statement> partial;
            if (count < group)
                partial.emplace(statement(upsertSql(count)));
            else if (!upsertGroup_ || upsertGroupSize_ != group) {
                upsertGroup_ = std::make_unique<Statement>(statement(upsertSql(group)));
                upsertGroupSize_ = group;
            }
            Statement& upsert = partial ? *partial : *upsertGroup_;
            ResetAfterUse resetAfterUse{upsert.get()};
            for (std::size_t i = 0; i < count; ++i)
                bindRecord(upsert, records[start + i], 1 + static_cast<int>(i) * kRecordParameters);
            if (sqlite3_step(upsert.get()) != SQLITE_DONE)
                fail();
        }
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        bump();
}

std::vector<FileRecord> IndexStore::allFiles(std::stop_token stop) {
    const auto lock = lockOpen();
    Statement all = statement(std::string("SELECT ") + Statement::kRecordColumns + " FROM " +
                              Statement::kRecordTables + " ORDER BY f.modified DESC, f.path ASC");
    return rows(all, stop);
}

std::vector<IndexScanRecord> IndexStore::scanRecords(const std::string& rootPath,
                                                     std::stop_token stop) {
    const auto lock = lockOpen();
    throwIfCancelled(stop);
    Statement query =
        statement("SELECT path,size,modified,status,source,downloaded FROM files WHERE root = ?");
    query.bindText(1, rootPath);
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<IndexScanRecord> records;
    int result;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        throwIfCancelled(stop);
        IndexScanRecord record;
        record.path = query.columnText(0);
        record.size = sqlite3_column_int64(query.get(), 1);
        record.modifiedAt = sqlite3_column_double(query.get(), 2);
        record.contentStatus = query.columnText(3);
        record.sourceURL = query.optionalText(4);
        record.downloadedAt = query.optionalDouble(5);
        records.push_back(std::move(record));
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return records;
}

void IndexStore::updateDownloadMetadata(const std::string& path,
                                        const std::optional<std::string>& sourceURL,
                                        const std::optional<Date>& downloadedAt) {
    const auto lock = lockOpen();
    Statement update = statement("UPDATE files SET source = ?, downloaded = ? WHERE path = ?");
    update.bindText(1, sourceURL);
    update.bindDouble(2, downloadedAt);
    update.bindText(3, path);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        fail();
    if (sqlite3_changes(db_) > 0)
        bump();
}

std::size_t IndexStore::deleteInTransaction(const std::stop_token& stop,
                                            const std::function<std::size_t()>& deleting) {
    throwIfCancelled(stop);
    execute("BEGIN IMMEDIATE");
    std::size_t deleted = 0;
    try {
        // A stop also ends the copy of the write-ahead log into the database that a commit may
        // make (the commit is whole by then): on a large index that copy takes a second or two.
        std::stop_callback interruptCopy(stop, [db = db_] { sqlite3_interrupt(db); });
        {
            ProgressGuard interrupt(db_, stop, &cutWatch_);
            deleted = deleting();
        }
        execute("COMMIT");
    } catch (...) {
        // An interrupted deletion has rolled its transaction back already.
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throwIfCancelled(stop);
        throw;
    }
    return deleted;
}

void IndexStore::remove(const std::vector<std::string>& paths, std::stop_token stop) {
    const auto lock = lockOpen();
    for (std::size_t first = 0; first < paths.size(); first += removalBatch_) {
        const std::size_t end = std::min(paths.size(), first + removalBatch_);
        const std::size_t removed = deleteInTransaction(stop, [&] {
            Statement remove = statement("DELETE FROM files WHERE path = ?");
            std::size_t count = 0;
            for (std::size_t index = first; index < end; ++index) {
                sqlite3_reset(remove.get());
                sqlite3_clear_bindings(remove.get());
                remove.bindText(1, paths[index]);
                if (sqlite3_step(remove.get()) != SQLITE_DONE)
                    fail();
                count += static_cast<std::size_t>(sqlite3_changes(db_));
            }
            return count;
        });
        if (removed > 0)
            bump();
    }
}

std::size_t IndexStore::removeRootBatch(const std::string& rootPath, std::stop_token stop) {
    const auto lock = lockOpen();
    const std::size_t removed = deleteInTransaction(stop, [&] {
        Statement remove = statement(
            "DELETE FROM files WHERE rowid IN (SELECT rowid FROM files WHERE root = ? LIMIT ?)");
        remove.bindText(1, rootPath);
        remove.bindInt64(2, static_cast<std::int64_t>(removalBatch_));
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            fail();
        const auto count = static_cast<std::size_t>(sqlite3_changes(db_));
        if (count == 0)
            for (const char* sql : {"DELETE FROM root_file_systems WHERE root = ?",
                                    "DELETE FROM root_inner_mounts WHERE root = ?"}) {
                Statement forget = statement(sql);
                forget.bindText(1, rootPath);
                if (sqlite3_step(forget.get()) != SQLITE_DONE)
                    fail();
            }
        return count;
    });
    if (removed > 0)
        bump();
    return removed;
}

void IndexStore::removeRoot(const std::string& rootPath, std::stop_token stop) {
    while (removeRootBatch(rootPath, stop) > 0) {
    }
}

void IndexStore::setRemovalBatch(std::size_t rows) {
    const auto lock = lockOpen();
    removalBatch_ = std::max<std::size_t>(1, rows);
}

std::optional<IndexStore::RootFileSystem> IndexStore::rootFileSystem(const std::string& rootPath) {
    const auto lock = lockOpen();
    Statement query =
        statement("SELECT identity, mount_point FROM root_file_systems WHERE root = ?");
    query.bindText(1, rootPath);
    const int result = sqlite3_step(query.get());
    if (result == SQLITE_DONE)
        return std::nullopt;
    if (result != SQLITE_ROW)
        fail();
    RootFileSystem kept;
    kept.identity = static_cast<std::uint64_t>(sqlite3_column_int64(query.get(), 0));
    kept.mountPoint = query.optionalText(1);
    return kept;
}

void IndexStore::setRootFileSystem(const std::string& rootPath, const RootFileSystem& fileSystem) {
    const auto lock = lockOpen();
    Statement keep =
        statement("INSERT INTO root_file_systems(root, identity, mount_point) VALUES(?, ?, ?)\n"
                  "ON CONFLICT(root) DO UPDATE SET identity=excluded.identity, "
                  "mount_point=excluded.mount_point");
    keep.bindText(1, rootPath);
    keep.bindInt64(2, static_cast<std::int64_t>(fileSystem.identity));
    keep.bindText(3, fileSystem.mountPoint);
    if (sqlite3_step(keep.get()) != SQLITE_DONE)
        fail();
}

std::vector<IndexStore::InnerMount> IndexStore::innerMounts(const std::string& rootPath) {
    const auto lock = lockOpen();
    // An index made before the table, opened for reading only, has kept none.
    Statement exists = statement(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'root_inner_mounts'");
    const int found = sqlite3_step(exists.get());
    if (found == SQLITE_DONE)
        return {};
    if (found != SQLITE_ROW)
        fail();
    Statement query = statement("SELECT mount_point, identity FROM root_inner_mounts "
                                "WHERE root = ? ORDER BY mount_point");
    query.bindText(1, rootPath);
    std::vector<InnerMount> mounts;
    int result;
    while ((result = sqlite3_step(query.get())) == SQLITE_ROW) {
        InnerMount mount;
        mount.mountPoint = query.optionalText(0).value_or("");
        if (sqlite3_column_type(query.get(), 1) != SQLITE_NULL)
            mount.identity = static_cast<std::uint64_t>(sqlite3_column_int64(query.get(), 1));
        mounts.push_back(std::move(mount));
    }
    if (result != SQLITE_DONE)
        fail();
    return mounts;
}

void IndexStore::setInnerMounts(const std::string& rootPath,
                                const std::vector<InnerMount>& mounts) {
    const auto lock = lockOpen();
    execute("BEGIN IMMEDIATE");
    try {
        Statement forget = statement("DELETE FROM root_inner_mounts WHERE root = ?");
        forget.bindText(1, rootPath);
        if (sqlite3_step(forget.get()) != SQLITE_DONE)
            fail();
        Statement keep = statement("INSERT OR REPLACE INTO root_inner_mounts(root, mount_point, "
                                   "identity) VALUES(?, ?, ?)");
        for (const InnerMount& mount : mounts) {
            sqlite3_reset(keep.get());
            sqlite3_clear_bindings(keep.get());
            keep.bindText(1, rootPath);
            keep.bindText(2, mount.mountPoint);
            if (mount.identity)
                keep.bindInt64(3, static_cast<std::int64_t>(*mount.identity));
            if (sqlite3_step(keep.get()) != SQLITE_DONE)
                fail();
        }
        execute("COMMIT");
    } catch (...) {
        if (sqlite3_get_autocommit(db_) == 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::size_t IndexStore::clearBatch(std::stop_token stop) {
    const auto lock = lockOpen();
    const std::size_t removed = deleteInTransaction(stop, [&] {
        // Marked in the index with the first rows that go, and until the last text has left the
        // full-text tables, so that a clear stopped anywhere between is known at the next
        // opening.
        execute("CREATE TABLE IF NOT EXISTS unfinished_clear (started INTEGER);");
        Statement remove =
            statement("DELETE FROM files WHERE rowid IN (SELECT rowid FROM files LIMIT ?)");
        remove.bindInt64(1, static_cast<std::int64_t>(removalBatch_));
        if (sqlite3_step(remove.get()) != SQLITE_DONE)
            fail();
        return static_cast<std::size_t>(sqlite3_changes(db_));
    });
    if (removed > 0) {
        bump();
        return removed;
    }
    execute(
        "DELETE FROM file_texts; DELETE FROM root_file_systems; DELETE FROM root_inner_mounts;");
    execute("INSERT INTO files_fts(files_fts) VALUES('rebuild'); "
            "INSERT INTO files_names(files_names) VALUES('rebuild'); "
            "DROP TABLE unfinished_clear;");
    execute("PRAGMA wal_checkpoint(TRUNCATE); VACUUM;");
    return 0;
}

void IndexStore::clear(std::stop_token stop) {
    while (clearBatch(stop) > 0) {
    }
}

bool IndexStore::clearUnfinished() {
    const auto lock = lockOpen();
    Statement marked =
        statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'unfinished_clear'");
    const int result = sqlite3_step(marked.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        fail();
    return result == SQLITE_ROW;
}

} // namespace tamrel
