#include "index/IndexSearch.h"

#include "common/Cancelled.h"
#include "index/DownloadOrigin.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IntelligenceError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tamrel {

namespace {

// White space and line breaks: space separators, tab, the line-break controls, NEL and the Unicode
// line and paragraph separators.
bool isWhitespaceOrNewline(UChar32 c) {
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return c >= 0 && u_charType(c) == U_SPACE_SEPARATOR;
}

std::string escapeLike(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::vector<std::string> searchWords(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c >= 0 && isWhitespaceOrNewline(c)) {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text, static_cast<std::size_t>(start),
                           static_cast<std::size_t>(offset - start));
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

std::string ftsMatchExpression(const std::vector<std::string>& words) {
    std::string expression;
    for (const auto& word : words) {
        if (!expression.empty())
            expression += " AND ";
        expression += '"';
        for (char c : word) {
            if (c == '"')
                expression += '"';
            expression += c;
        }
        expression += "\"*";
    }
    return expression;
}

std::string likeSubstringPattern(const std::string& text) {
    return "%" + escapeLike(text) + "%";
}

std::string decimalText(double value) {
    if (std::isinf(value))
        return value > 0 ? "9e999" : "-9e999"; // read back by SQLite as an infinity
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".n") == std::string::npos)
        text += ".0";
    return text;
}

CompiledSearch compileSearch(const SearchQuery& query) {
    std::vector<std::string> clauses;
    CompiledSearch compiled;
    auto words = searchWords(query.text);
    if (!words.empty()) {
        clauses.push_back("(files.rowid IN (SELECT rowid FROM files_fts WHERE files_fts MATCH ?) "
                          "OR name LIKE ? ESCAPE '\\')");
        compiled.values.push_back(ftsMatchExpression(words));
        compiled.values.push_back(likeSubstringPattern(query.text));
    }
    if (query.kind) {
        clauses.push_back("kind = ?");
        compiled.values.emplace_back(rawValue(*query.kind));
    }
    if (query.screenshotsOnly)
        clauses.push_back("(lower(name) LIKE '%screenshot%' OR lower(name) LIKE '%screen shot%')");
    if (query.modifiedAfter) {
        clauses.push_back("modified >= ?");
        compiled.values.push_back(decimalText(*query.modifiedAfter));
    }
    if (query.modifiedBefore) {
        clauses.push_back("modified < ?");
        compiled.values.push_back(decimalText(*query.modifiedBefore));
    }
    if (query.minimumSize) {
        clauses.push_back("size >= ?");
        compiled.values.push_back(std::to_string(*query.minimumSize));
    }
    if (query.source) {
        std::optional<DownloadOrigin> origin;
        if (query.source->find('.') != std::string::npos)
            origin = DownloadOrigin::from("https://" + *query.source);
        if (origin) {
            clauses.push_back("kelm_source_group(source) = ?");
            compiled.values.push_back(origin->id);
        } else {
            clauses.push_back("source LIKE ? ESCAPE '\\'");
            compiled.values.push_back(likeSubstringPattern(*query.source));
        }
    }
    compiled.sql = "SELECT * FROM files";
    for (std::size_t i = 0; i < clauses.size(); ++i)
        compiled.sql += (i == 0 ? " WHERE " : " AND ") + clauses[i];
    compiled.sql += " ORDER BY modified DESC, path ASC LIMIT ? OFFSET ?";
    return compiled;
}

std::vector<FileRecord> IndexStore::search(const SearchQuery& query, int limit, int offset,
                                           std::stop_token stop) {
    std::lock_guard lock(mutex_);
    CompiledSearch compiled = compileSearch(query);
    Statement select = statement(compiled.sql);
    int parameter = 1;
    for (const auto& value : compiled.values)
        select.bindText(parameter++, value);
    select.bindInt64(parameter++, std::clamp(limit, 1, 100'000));
    select.bindInt64(parameter, std::max(offset, 0));
    return rows(select, stop);
}

std::vector<FileRecord> IndexStore::rows(Statement& statement, const std::stop_token& stop) {
    throwIfCancelled(stop);
    ProgressGuard progress(db_, stop);
    std::vector<FileRecord> records;
    sqlite3_stmt* s = statement.get();
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        throwIfCancelled(stop);
        FileRecord record;
        record.path = statement.columnText(0);
        record.name = statement.columnText(1);
        record.kind = fileKindFromRawValue(statement.columnText(2)).value_or(FileKind::other);
        record.size = sqlite3_column_int64(s, 3);
        record.createdAt = sqlite3_column_double(s, 4);
        record.modifiedAt = sqlite3_column_double(s, 5);
        record.indexedAt = sqlite3_column_double(s, 6);
        record.content = statement.columnText(7);
        record.contentStatus = statement.columnText(8);
        record.sourceURL = statement.optionalText(9);
        record.sha256 = statement.optionalText(10);
        record.rootPath = statement.columnText(11);
        record.downloadedAt = statement.optionalDouble(12);
        records.push_back(std::move(record));
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return records;
}

} // namespace tamrel
