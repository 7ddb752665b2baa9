#pragma once

#include "common/Date.h"
#include "support/TempDir.h"

#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {

// The reference time of every cleanup test.
inline constexpr Date kNow = 1'800'000'000.0;
inline constexpr double kDay = 86'400.0;

inline Date daysAgo(double days) {
    return kNow - days * kDay;
}

// A file of `size` bytes that takes no disk space, last modified at `modified`.
inline std::string sparseFile(const TempDir& dir, const std::string& relative, std::int64_t size,
                              Date modified) {
    const std::string path = dir.createFile(relative);
    if (::truncate(path.c_str(), size) != 0)
        throw std::runtime_error("cannot size " + path);
    dir.setModified(relative, modified);
    return path;
}

// Sets only the access time of `path`, keeping its modification time.
inline void setAccessed(const std::string& path, Date accessed) {
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(accessed);
    times[0].tv_nsec = 0;
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set access time of " + path);
}

inline Date accessedAt(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return static_cast<double>(info.st_atim.tv_sec);
}

} // namespace tamrel::test
