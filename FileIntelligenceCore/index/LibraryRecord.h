#pragma once

#include "common/Date.h"
#include "index/FileKind.h"
#include "index/FileRecord.h"
#include "index/InternedText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tamrel {

// The fields of a record that most files lack, kept apart so a record without them pays one
// pointer.
struct LibraryRecordExtras {
    std::optional<std::string> sourceURL;
    std::optional<Date> downloadedAt;
    std::optional<std::string> sha256;

    bool operator==(const LibraryRecordExtras&) const = default;
};

// An indexed file as the library holds it in memory: every field of FileRecord except the
// extracted text, of which it keeps only the length. The text is read from the index when needed.
// About 140 bytes plus the path and the name, so a library of a million files fits in memory.
struct LibraryRecord {
    std::string path;
    std::string name;
    InternedText rootPath;
    InternedText contentStatus;
    FileKind kind = FileKind::other;
    std::uint32_t textLength = 0; // Unicode code points of the extracted text
    std::int64_t size = 0;
    Date createdAt = 0;
    Date modifiedAt = 0;
    Date indexedAt = 0;
    std::int64_t rowid = 0; // the index row; 0 when the record did not come from the index
    std::shared_ptr<const LibraryRecordExtras> extras;

    const std::string& id() const { return path; }
    bool hasText() const { return textLength > 0; }
    const std::optional<std::string>& sourceURL() const;
    const std::optional<Date>& downloadedAt() const;
    const std::optional<std::string>& sha256() const;
    void setExtras(std::optional<std::string> sourceURL, std::optional<Date> downloadedAt,
                   std::optional<std::string> sha256);

    // The full record with `content` as its text (the caller read it from the index, or leaves
    // it empty).
    FileRecord toFileRecord(std::string content = {}) const;
    static LibraryRecord from(const FileRecord& record, std::int64_t rowid = 0);

    // Field by field; two records from different rows of equal contents are equal.
    bool operator==(const LibraryRecord& other) const;
};

// Library order: newest modification first, then path ascending (byte order, as the index sorts).
inline bool inLibraryOrder(Date modifiedA, const std::string& pathA, Date modifiedB,
                           const std::string& pathB) {
    if (modifiedA != modifiedB)
        return modifiedA > modifiedB;
    return pathA < pathB;
}

inline bool inLibraryOrder(const LibraryRecord& a, const LibraryRecord& b) {
    return inLibraryOrder(a.modifiedAt, a.path, b.modifiedAt, b.path);
}

// The number of Unicode code points of UTF-8 `text`, as the index's length() counts them.
std::uint32_t codePointCount(const std::string& text);

} // namespace tamrel
