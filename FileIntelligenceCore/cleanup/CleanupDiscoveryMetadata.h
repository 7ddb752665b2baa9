#pragma once

#include "common/Date.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// What the system remembers about one item beyond its stat record: whether it is a screen capture
// and, for an application, when it was last used.
struct CleanupDiscoveryMetadata {
    bool isScreenCapture = false;
    std::optional<Date> lastUsedAt;

    // Image extensions (lower case) that the screenshot rule looks at.
    static bool isImageExtension(std::string_view lowercasedExtension);

    // Reads the facts for `path`; never fails. Linux keeps no screen-capture flag, so that stays
    // false. An application (an AppImage file or a portable application folder) gets as its last
    // use the access time of its program, but only where the file system records access times
    // (not mounted noatime); everything else gets nothing known.
    static CleanupDiscoveryMetadata read(const std::string& path);

    bool operator==(const CleanupDiscoveryMetadata&) const = default;
};

// Where the scanner and the trash service get metadata from; must be safe to call from any
// thread. The application passes CleanupDiscoveryMetadata::read.
using CleanupMetadataSource = std::function<CleanupDiscoveryMetadata(const std::string& path)>;

} // namespace tamrel
