/*
 * Speeds up searches by download group with an index over a SQL function, and lets a query read
 * row ids straight from a C++ vector. The function turns an address into its group id and must be
 * registered on a connection before ensureSearchIndexes runs there, since building the index calls
 * it. withIndexedSourceGroup then words a search's test so that SQLite can choose that index. For
 * row ids, bindRowidList passes a bare pointer under a type tag, and the virtual table's cursor
 * takes it back and walks the vector in place.
 */
#include "index/IndexSearchIndexes.h"

#include "index/DownloadOrigin.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace tamrel {

namespace {

// Files by download group, newest first within a group, for rows with an address only. The
// group comes from the download-group SQL function, so the index holds what that function
// answered when the row was written: whenever the mapping from addresses to groups or the
// function's name changes, the name's version must change too, and the index is built afresh
// under the new name (an index over a function no longer registered would refuse every write of
// a row with an address).
constexpr const char* kSourceGroupIndex = "files_source_group_2";
constexpr const char* kSourceGroupIndexSql =
    "CREATE INDEX files_source_group_2 ON files(tamrel_source_group(source), modified) "
    "WHERE source IS NOT NULL;";
constexpr std::string_view kSourceGroupIndexPrefix = "files_source_group_";

// Matched character for character against the search's SQL: a clause spelled differently, even by
// a space, is left as it is and the index goes unused.
constexpr std::string_view kSourceGroupClause = "tamrel_source_group(source) = ?";

void run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (result == SQLITE_OK)
        return;
    std::string text = message != nullptr ? message : "Unknown error";
    sqlite3_free(message);
    throw databaseError(result, text);
}

// The names of the indexes on `files` whose names begin with `prefix`.
std::vector<std::string> indexesNamed(sqlite3* db, std::string_view prefix) {
    // The names are collected and the statement finalized before the caller drops anything,
    // because SQLite refuses to drop an index while a read is still running on the connection.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='files'",
                           -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw databaseError(db);
    }
    std::vector<std::string> names;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        std::string name = text == nullptr ? "" : reinterpret_cast<const char*>(text);
        if (name.starts_with(prefix))
            names.push_back(std::move(name));
    }
    sqlite3_finalize(statement);
    return names;
}

// tamrel_source_group(address): the id of the address's download origin, or NULL.
void sourceGroupFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (context == nullptr || argv == nullptr || argc < 1 || argv[0] == nullptr) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    if (text == nullptr) {
        sqlite3_result_null(context);
        return;
    }
    auto origin = DownloadOrigin::from(std::string(reinterpret_cast<const char*>(text)));
    if (!origin) {
        sqlite3_result_null(context);
        return;
    }
    // The id dies with `origin` on return, so SQLite is told to take its own copy.
    sqlite3_result_text(context, origin->id.c_str(), static_cast<int>(origin->id.size()),
                        SQLITE_TRANSIENT);
}

// Both the module's name and the pointer's type tag: binding and reading must use the same text,
// or SQLite hands back null instead of the vector.
constexpr const char* kRowidListType = "tamrel_rowids";

// `base` must stay first, because SQLite passes back a pointer to it that is cast to the whole
// cursor. The vector is borrowed, not owned.
struct RowidListCursor {
    sqlite3_vtab_cursor base;
    const std::vector<std::int64_t>* ids;
    std::size_t at;
};

// The hidden column receives the function's argument: `tamrel_rowids(?)` reaches the planner as
// the constraint `list = ?`.
int rowidListConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
    const int declared = sqlite3_declare_vtab(db, "CREATE TABLE x(value INTEGER, list HIDDEN)");
    if (declared != SQLITE_OK)
        return declared;
    *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (*table == nullptr)
        return SQLITE_NOMEM;
    std::memset(*table, 0, sizeof(sqlite3_vtab));
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    return SQLITE_OK;
}

int rowidListDisconnect(sqlite3_vtab* table) {
    sqlite3_free(table);
    return SQLITE_OK;
}

// The list must be given: a query without it cannot be run.
int rowidListBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.iColumn == 1 && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            // In this join order the argument is not known yet; refusing makes the planner try
            // another order.
            if (!constraint.usable)
                return SQLITE_CONSTRAINT;
            // The argument becomes argv[0] of the filter step. SQLite is asked not to test it
            // again, since the `list` column reads as NULL and would never equal it.
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            // Fixed guesses, as the list's length is unknown while the query is planned.
            info->estimatedCost = 10;
            info->estimatedRows = 100;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int rowidListOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    auto* made = static_cast<RowidListCursor*>(sqlite3_malloc(sizeof(RowidListCursor)));
    if (made == nullptr)
        return SQLITE_NOMEM;
    std::memset(made, 0, sizeof(RowidListCursor));
    *cursor = &made->base;
    return SQLITE_OK;
}

int rowidListClose(sqlite3_vtab_cursor* cursor) {
    sqlite3_free(cursor);
    return SQLITE_OK;
}

int rowidListFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<RowidListCursor*>(cursor);
    // An argument that was not bound as this pointer type, such as a plain number, gives null and
    // so an empty list.
    c->ids = argc > 0 ? static_cast<const std::vector<std::int64_t>*>(
                            sqlite3_value_pointer(argv[0], kRowidListType))
                      : nullptr;
    // A join may filter the same cursor repeatedly, so each pass starts again at the first id.
    c->at = 0;
    return SQLITE_OK;
}

int rowidListNext(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<RowidListCursor*>(cursor)->at;
    return SQLITE_OK;
}

int rowidListEof(sqlite3_vtab_cursor* cursor) {
    const auto* c = reinterpret_cast<RowidListCursor*>(cursor);
    // With three ids, positions 0 to 2 yield rows and position 3 ends the scan.
    return c->ids == nullptr || c->at >= c->ids->size();
}

int rowidListColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    const auto* c = reinterpret_cast<RowidListCursor*>(cursor);
    if (column == 0)
        sqlite3_result_int64(context, (*c->ids)[c->at]);
    else
        sqlite3_result_null(context);
    return SQLITE_OK;
}

// The rowid is the position, not the id, so a list of 7, 7 yields two rows with rowids 0 and 1.
int rowidListRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<RowidListCursor*>(cursor)->at);
    return SQLITE_OK;
}

const sqlite3_module kRowidListModule = {
    0,                   // iVersion
    nullptr,             // xCreate: eponymous only
    rowidListConnect,    // xConnect
    rowidListBestIndex,  // xBestIndex
    rowidListDisconnect, // xDisconnect
    nullptr,             // xDestroy
    rowidListOpen,       // xOpen
    rowidListClose,      // xClose
    rowidListFilter,     // xFilter
    rowidListNext,       // xNext
    rowidListEof,        // xEof
    rowidListColumn,     // xColumn
    rowidListRowid,      // xRowid
    nullptr,             // xUpdate
    nullptr,             // xBegin
    nullptr,             // xSync
    nullptr,             // xCommit
    nullptr,             // xRollback
    nullptr,             // xFindFunction
    nullptr,             // xRename
    nullptr,             // xSavepoint
    nullptr,             // xRelease
    nullptr,             // xRollbackTo
    nullptr,             // xShadowName
};

} // namespace

void registerSourceGroup(sqlite3* db) {
    // SQLite accepts only deterministic functions in an index, so that flag is required.
    if (sqlite3_create_function_v2(db, "tamrel_source_group", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, &sourceGroupFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw IntelligenceError::database("Unable to prepare download groups");
}

void registerRowidList(sqlite3* db) {
    if (sqlite3_create_module(db, kRowidListType, &kRowidListModule, nullptr) != SQLITE_OK)
        throw databaseError(db);
}

int bindRowidList(sqlite3_stmt* statement, int index, const std::vector<std::int64_t>& ids) {
    // No destructor is given, so the vector stays the caller's. The const_cast only satisfies the
    // interface; the cursor reads the vector as const.
    return sqlite3_bind_pointer(statement, index, const_cast<std::vector<std::int64_t>*>(&ids),
                                kRowidListType, nullptr);
}

void ensureSearchIndexes(sqlite3* db) {
    bool current = false;
    // With files_source_group_1 and files_source_group_2 present, the first is dropped and nothing
    // is created; with only the first, it is dropped and the second is built.
    for (const std::string& name : indexesNamed(db, kSourceGroupIndexPrefix)) {
        if (name == kSourceGroupIndex)
            current = true;
        else
            run(db, "DROP INDEX \"" + name + "\";");
    }
    if (!current)
        run(db, kSourceGroupIndexSql);
}

// SQLite uses a partial index only when the query's own conditions imply the index's WHERE, and it
// cannot infer a non-null source from the function call. The new text keeps a single placeholder,
// so the bound values keep their positions.
std::string withIndexedSourceGroup(std::string sql) {
    const std::size_t at = sql.find(kSourceGroupClause);
    if (at != std::string::npos)
        sql.replace(at, kSourceGroupClause.size(),
                    "(source IS NOT NULL AND tamrel_source_group(source) = ?)");
    return sql;
}

} // namespace tamrel
