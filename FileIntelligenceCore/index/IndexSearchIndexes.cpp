#include "index/IndexSearchIndexes.h"

#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"

#include <array>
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

} // namespace

void ensureSearchIndexes(sqlite3* db) {
    bool current = false;
    for (const std::string& name : indexesNamed(db, kSourceGroupIndexPrefix)) {
        if (name == kSourceGroupIndex)
            current = true;
        else
            run(db, "DROP INDEX \"" + name + "\";");
    }
    if (!current)
        run(db, kSourceGroupIndexSql);
}

std::string withIndexedSourceGroup(std::string sql) {
    const std::size_t at = sql.find(kSourceGroupClause);
    if (at != std::string::npos)
        sql.replace(at, kSourceGroupClause.size(),
                    "(source IS NOT NULL AND tamrel_source_group(source) = ?)");
    return sql;
}

} // namespace tamrel
