#include "index/LibraryRowDecoder.h"

#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace tamrel {

namespace {

std::string_view textOf(sqlite3_stmt* statement, int column) {
    const auto* bytes = sqlite3_column_text(statement, column);
    if (bytes == nullptr)
        return {};
    return {reinterpret_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

std::optional<std::string> optionalTextOf(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return std::string(textOf(statement, column));
}

} // namespace

InternedText LibraryRowDecoder::interned(sqlite3_stmt* statement, int column) {
    const std::string_view text = textOf(statement, column);
    for (const auto& entry : cache_)
        if (entry.str() == text)
            return entry;
    InternedText value(text);
    if (cache_.size() < kCacheSize)
        cache_.push_back(value);
    else
        cache_[next_++ % kCacheSize] = value;
    return value;
}

LibraryRecord LibraryRowDecoder::decode(sqlite3_stmt* s, int first) {
    LibraryRecord record;
    record.rowid = sqlite3_column_int64(s, first);
    record.path = textOf(s, first + 1);
    record.name = textOf(s, first + 2);
    const std::string_view kind = textOf(s, first + 3);
    record.kind =
        kind.empty() ? FileKind::other : fileKindFromRawValue(kind).value_or(FileKind::other);
    record.size = sqlite3_column_int64(s, first + 4);
    record.createdAt = sqlite3_column_double(s, first + 5);
    record.modifiedAt = sqlite3_column_double(s, first + 6);
    record.indexedAt = sqlite3_column_double(s, first + 7);
    record.contentStatus = interned(s, first + 8);
    std::optional<std::string> source = optionalTextOf(s, first + 9);
    std::optional<std::string> checksum = optionalTextOf(s, first + 10);
    record.rootPath = interned(s, first + 11);
    std::optional<Date> downloaded;
    if (sqlite3_column_type(s, first + 12) != SQLITE_NULL)
        downloaded = sqlite3_column_double(s, first + 12);
    if (source || checksum || downloaded)
        record.setExtras(std::move(source), downloaded, std::move(checksum));
    record.textLength = static_cast<std::uint32_t>(sqlite3_column_int64(s, first + 13));
    return record;
}

} // namespace tamrel
