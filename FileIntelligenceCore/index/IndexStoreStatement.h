#pragma once

// Internal to the index store: a prepared statement that is finalized on every path, the
// progress handler that interrupts a long read when its stop token is triggered, and read
// transactions.

#include "index/FileKind.h"
#include "index/FileRecord.h"
#include "index/IndexFileCutWatch.h"
#include "index/IndexStore.h"
#include "index/IntelligenceError.h"

#include <optional>
#include <sqlite3.h>
#include <stop_token>
#include <string>

namespace tamrel {

// The index's error for SQLite's result `code` and its `message`: a damaged file and a full disk
// get errors of their own, because the user can do something about them that retrying never does.
inline IntelligenceError databaseError(int code, const std::string& message) {
    switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return IntelligenceError::damaged(message);
    case SQLITE_FULL:
        return IntelligenceError::diskFull(message);
    default:
        return IntelligenceError::database(message);
    }
}

// The error of the last failed call on `db`.
inline IntelligenceError databaseError(sqlite3* db) {
    return databaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

class IndexStore::Statement {
public:
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() { finalize(); }
    Statement(Statement&& other) noexcept : statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    sqlite3_stmt* get() const { return statement_; }

    void finalize() {
        if (statement_ != nullptr)
            sqlite3_finalize(statement_);
        statement_ = nullptr;
    }

    // Text is bound up to its first NUL character and copied by SQLite; bind results are not
    // checked (a wrong parameter number is a programming error the step reports).
    void bindText(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.c_str(), -1, SQLITE_TRANSIENT);
    }
    void bindText(int index, const std::optional<std::string>& text) {
        if (text)
            bindText(index, *text);
        else
            sqlite3_bind_null(statement_, index);
    }
    void bindInt64(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void bindDouble(int index, double value) { sqlite3_bind_double(statement_, index, value); }
    void bindDouble(int index, const std::optional<double>& value) {
        if (value)
            bindDouble(index, *value);
        else
            sqlite3_bind_null(statement_, index);
    }

    // A text column; NULL reads as the empty string.
    std::string columnText(int column) const {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        if (text == nullptr)
            return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::optional<std::string> optionalText(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
            return std::nullopt;
        return columnText(column);
    }
    std::optional<double> optionalDouble(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_double(statement_, column);
    }

    // The columns a whole record is read from, in the order `record` reads them, and the tables
    // they come from: the row of `files` (as f) with its text (as t).
    static constexpr const char* kRecordColumns =
        "f.path, f.name, f.kind, f.size, f.created, f.modified, f.indexed, t.content, f.status, "
        "f.source, f.checksum, f.root, f.downloaded";
    static constexpr const char* kRecordTables =
        "files AS f LEFT JOIN file_texts AS t ON t.file = f.rowid";

    // The record in the current row, whose first columns are kRecordColumns.
    FileRecord record() const {
        FileRecord record;
        record.path = columnText(0);
        record.name = columnText(1);
        record.kind = fileKindFromRawValue(columnText(2)).value_or(FileKind::other);
        record.size = sqlite3_column_int64(statement_, 3);
        record.createdAt = sqlite3_column_double(statement_, 4);
        record.modifiedAt = sqlite3_column_double(statement_, 5);
        record.indexedAt = sqlite3_column_double(statement_, 6);
        record.content = columnText(7);
        record.contentStatus = columnText(8);
        record.sourceURL = optionalText(9);
        record.sha256 = optionalText(10);
        record.rootPath = columnText(11);
        record.downloadedAt = optionalDouble(12);
        return record;
    }

private:
    sqlite3_stmt* statement_;
};

// Installs a progress handler (every 1,000 virtual-machine instructions) that interrupts the
// running statement once `stop` is triggered; removes it again when it goes.
class ProgressGuard {
public:
    // With `cutWatch`, the statement is also interrupted once the index file is found cut short
    // (looked at every few thousand steps), before SQLite's cache answers for what is gone.
    ProgressGuard(sqlite3* db, const std::stop_token& stop, IndexFileCutWatch* cutWatch = nullptr)
        : db_(db), stop_(stop), cutWatch_(cutWatch) {
        sqlite3_progress_handler(db_, 1000, &ProgressGuard::handler, this);
    }
    ~ProgressGuard() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
    static int handler(void* context) {
        auto* guard = static_cast<ProgressGuard*>(context);
        if (guard->stop_.stop_requested())
            return 1;
        return guard->cutWatch_ != nullptr && (++guard->calls_ % 8) == 0 && guard->cutWatch_->cut()
                   ? 1
                   : 0;
    }

    sqlite3* db_;
    std::stop_token stop_;
    IndexFileCutWatch* cutWatch_;
    unsigned calls_ = 0;
};

// Runs `body` inside one read transaction on `db`, so every statement of it sees the same
// snapshot of the index.
template <typename Body> auto inReadTransaction(sqlite3* db, Body body) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw databaseError(db);
    try {
        auto value = body();
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return value;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace tamrel
