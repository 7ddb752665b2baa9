#include "index/IndexFileCutWatch.h"

#include "common/UniqueFd.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Whether the database file at `path`, `size` bytes long, holds fewer bytes than its header says
// the database has. A header that does not state its size validly says nothing.
bool shorterThanItsHeader(const std::string& path, off_t size) {
    constexpr std::size_t kHeaderBytes = 100;
    if (size < static_cast<off_t>(kHeaderBytes))
        return true;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd)
        return false;
    unsigned char header[kHeaderBytes];
    if (::pread(fd.get(), header, kHeaderBytes, 0) != static_cast<ssize_t>(kHeaderBytes))
        return true;
    if (std::memcmp(header, "SQLite format 3", 16) != 0)
        return true;
    const std::uint32_t rawPageSize = (std::uint32_t{header[16]} << 8) | header[17];
    const std::uint64_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const std::uint32_t pages = bigEndian32(header + 28);
    if (pages == 0 || bigEndian32(header + 24) != bigEndian32(header + 92))
        return false;
    return static_cast<std::uint64_t>(size) < pages * pageSize;
}

} // namespace

void IndexFileCutWatch::watch(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    lastSize_ = info.st_size;
    found_ = false;
}

bool IndexFileCutWatch::cut() {
    if (found_)
        return true;
    if (path_.empty())
        return false;
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_)
        return false; // gone or replaced: SQLite's own reads of its file say what is wrong
    if (info.st_size < lastSize_ && shorterThanItsHeader(path_, info.st_size)) {
        found_ = true;
        return true;
    }
    lastSize_ = info.st_size;
    return false;
}

} // namespace tamrel
