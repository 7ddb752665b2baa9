#pragma once

#include "common/Date.h"

#include <optional>
#include <string>

namespace tamrel {

// A file time (`timespec` from stat, `statx_timestamp` from statx) as a Date, the same way
// everywhere, so a date read from the file system compares exactly with one stored earlier.
template <typename FileTime> Date dateFromFileTime(const FileTime& time) {
    return static_cast<Date>(time.tv_sec) + static_cast<Date>(time.tv_nsec) / 1e9;
}

// The item's birth time (statx, not following a final link), when the file system records one.
std::optional<Date> birthTime(const std::string& path);

} // namespace tamrel
