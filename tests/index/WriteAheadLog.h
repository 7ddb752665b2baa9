#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace tamrel::test {

// Copies the write-ahead log back into the database file, as the writer does from time to time,
// so a reader reads the rows from the file itself (which grows or shrinks with them).
inline void copyWriteAheadLogBack(const std::string& database) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace tamrel::test
