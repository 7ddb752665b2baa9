#pragma once

#include "common/Date.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tamrel {

// Where a file was downloaded from and when, read from its extended attributes.
struct DownloadMetadata {
    std::optional<std::string> sourceURL; // exactly as it stood in the attribute
    std::optional<Date> downloadedAt;

    bool operator==(const DownloadMetadata&) const = default;

    // The where-from list is `user.xdg.origin.url` then `user.xdg.referrer.url` (read without
    // following a link; each value 1 to 65,536 bytes of UTF-8); the address kept is the one
    // DownloadOrigin prefers. The downloaded date is the file's birth time, and only when an
    // address was found. An item that is not available locally has neither. Never fails.
    static DownloadMetadata read(const std::string& path);
    // Same, for an item whose status the caller has just read without following a link: `info`
    // answers whether it is available locally.
    static DownloadMetadata read(const std::string& path, const struct stat& info);

    // The where-from entries of `path`, in attribute order (for callers that need all of them).
    static std::vector<std::string> whereFroms(const std::string& path);
};

// Attribute values larger than this are ignored.
inline constexpr std::size_t kMaxWhereFromAttributeSize = 65'536;

} // namespace tamrel
