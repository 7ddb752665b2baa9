#pragma once

#include "common/Date.h"
#include "common/JsonFwd.h"
#include "index/FileKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// One indexed file, identified by its path.
struct FileRecord {
    std::string path;
    std::string name;
    FileKind kind = FileKind::other;
    std::int64_t size = 0;
    Date createdAt = 0;
    Date modifiedAt = 0;
    Date indexedAt = 0;
    std::string content;
    std::string contentStatus;
    std::optional<std::string> sourceURL;
    std::optional<Date> downloadedAt;
    std::optional<std::string> sha256; // left empty by the indexer
    std::string rootPath;

    const std::string& id() const { return path; }

    // `name` absent: the last component of `path`.
    static FileRecord make(std::string path, std::optional<std::string> name, FileKind kind,
                           std::int64_t size, Date createdAt, Date modifiedAt, Date indexedAt,
                           std::string content, std::string contentStatus,
                           std::optional<std::string> sourceURL, std::optional<std::string> sha256,
                           std::string rootPath, std::optional<Date> downloadedAt);

    bool operator==(const FileRecord&) const = default;
};

// Keys are the field names; optional fields are omitted when absent; dates are seconds since
// 2001-01-01.
void to_json(Json& json, const FileRecord& record);
void from_json(const Json& json, FileRecord& record);
void to_json(Json& json, FileKind kind);
void from_json(const Json& json, FileKind& kind);

// The parsed form of a search phrase.
struct SearchQuery {
    std::string text;
    std::optional<FileKind> kind;
    std::optional<Date> modifiedAfter;  // inclusive
    std::optional<Date> modifiedBefore; // exclusive
    std::optional<std::int64_t> minimumSize;
    std::optional<std::string> source;
    std::vector<std::string> chips;
    bool screenshotsOnly = false;
    // Rows whose stored root is one of these are left out (a folder whose rows wait to be
    // removed).
    std::vector<std::string> excludedRoots;

    bool operator==(const SearchQuery&) const = default;
};

// What one scan returns.
struct ScanReport {
    int indexed = 0;
    int skipped = 0;
    std::vector<std::string> errors;
    // The disk the folder belongs to is not there (its mount point is left empty, or another file
    // system with nothing in it is in its place): the folder's rows were kept as they were.
    bool diskAbsent = false;
    // Folders inside it whose own file system is absent the same way (a disk or share mounted
    // there at an earlier scan, and nothing mounted there now): their rows were kept as they were
    // and nothing lying there now was indexed. In the order the walk met them.
    std::vector<std::string> absentMountPoints;
};

// The stored state of one indexed file, compared by the scan to decide whether it changed.
struct IndexScanRecord {
    std::string path;
    std::int64_t size = 0;
    Date modifiedAt = 0;
    std::string contentStatus;
    std::optional<std::string> sourceURL;
    std::optional<Date> downloadedAt;
};

// One literal passage found for a question.
struct EvidenceCitation {
    FileRecord file;
    std::string excerpt;

    std::string id() const { return file.path + ":" + excerpt; }
};

} // namespace tamrel

template <> struct std::hash<tamrel::FileRecord> {
    std::size_t operator()(const tamrel::FileRecord& record) const noexcept;
};
