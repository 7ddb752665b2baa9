#pragma once

// Internal to the index store: indexes that only speed up searches. None changes a result; each
// is created when missing, so opening an index that already has them writes nothing.

#include <sqlite3.h>
#include <string>

namespace tamrel {

// Creates the search indexes that are missing and drops those of an earlier make. Throws
// IntelligenceError::database on a failure.
void ensureSearchIndexes(sqlite3* db);

// The search's SQL with its download-group test written so that the download-group index can
// answer it: rows without an address never match, so saying so changes nothing.
std::string withIndexedSourceGroup(std::string sql);

} // namespace tamrel
