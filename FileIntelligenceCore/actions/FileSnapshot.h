#pragma once

#include "common/Date.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <string>

namespace tamrel {

// The identity and content of one regular file at one moment.
struct FileSnapshot {
    std::uint64_t size = 0;
    Date modified = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::string digest; // SHA-256, 64 lower-case hexadecimal digits

    // Equal when size, inode, device and digest are equal and the modification dates lie strictly
    // less than a microsecond apart. Every comparison of snapshots uses this.
    bool operator==(const FileSnapshot& other) const;
};

// Keys "size", "modified" (seconds since 2001), "inode", "device", "digest".
void to_json(Json& json, const FileSnapshot& snapshot);
void from_json(const Json& json, FileSnapshot& snapshot);

} // namespace tamrel
