/*
 * Asks statx for the birth time and uses it only when the returned mask says it was filled.
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel {

std::optional<Date> birthTime(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return dateFromFileTime(info.stx_btime);
}

} // namespace tamrel
