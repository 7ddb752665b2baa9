/*
 * Reads by position with `pread`, so the descriptor's own offset neither matters nor moves.
 */
#include "parsers/DescriptorBytes.h"

#include <cerrno>
#include <unistd.h>

namespace tamrel {

std::optional<std::vector<char>> readDescriptorBytes(int fd, std::size_t limit) {
    std::vector<char> bytes;
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        // Tested before the append, so the vector never outgrows `limit`; a file of exactly
        // `limit` bytes still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return std::nullopt;
        bytes.insert(bytes.end(), buffer, buffer + got);
        offset += got;
    }
}

} // namespace tamrel
