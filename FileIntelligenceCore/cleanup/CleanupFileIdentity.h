#pragma once

#include "common/Date.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace tamrel {

// Identifies one file system object at one moment, so that a later look can tell whether it
// changed: any change of content, size, permissions or owner moves one of these fields.
struct CleanupFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    // The modification time as a Date (seconds plus nanoseconds / 1e9, in double precision).
    Date modifiedAt() const;

    // The seven fields of a stat record, whatever its file type.
    static CleanupFileIdentity fromStat(const struct stat& info);

    // The identity of the regular file at `path`, examined with lstat so a symbolic link is never
    // followed. Throws CleanupScanError::unsafeFile(path) when `path` is not absolute, cannot be
    // examined, is not a regular file or reports a negative size.
    static CleanupFileIdentity read(const std::string& path);

    bool operator==(const CleanupFileIdentity&) const = default;
};

// JSON: an object with the seven field names as keys, all required numbers.
void to_json(Json& json, const CleanupFileIdentity& identity);
void from_json(const Json& json, CleanupFileIdentity& identity);

} // namespace tamrel
