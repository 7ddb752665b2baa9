#pragma once

// Internal to the index store: indexes that only speed up searches. None changes a result; each
// is created when missing, so opening an index that already has them writes nothing.

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tamrel {

// Registers the download-group SQL function `tamrel_source_group(address)` (the id of the
// address's download origin, or NULL) on `db`: the download-group index and the source filter
// call it. Throws IntelligenceError::database when it cannot be registered.
void registerSourceGroup(sqlite3* db);

// Creates the search indexes that are missing and drops those of an earlier make. Throws
// IntelligenceError::database on a failure.
void ensureSearchIndexes(sqlite3* db);

// The search's SQL with its download-group test written so that the download-group index can
// answer it: rows without an address never match, so saying so changes nothing.
std::string withIndexedSourceGroup(std::string sql);

// A list of row ids handed to a query without writing it out as text: the table-valued function
// `tamrel_rowids(?)` yields, as `value`, each id of the std::vector<std::int64_t> bound to its
// argument with bindRowidList (the vector must outlive the query's steps). Registered on a
// connection by registerRowidList; throws IntelligenceError::database when it cannot be.
void registerRowidList(sqlite3* db);
int bindRowidList(sqlite3_stmt* statement, int index, const std::vector<std::int64_t>& ids);

} // namespace tamrel
