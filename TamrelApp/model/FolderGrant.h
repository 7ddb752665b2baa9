#pragma once

#include <optional>
#include <string>

namespace tamrel {

// One connected folder, identified by its standardized path.
struct FolderGrant {
    std::string path;
    std::optional<std::string> bookmark; // opaque bookmark bytes, absent when never bookmarked
    bool available = false;

    bool operator==(const FolderGrant&) const = default;
};

} // namespace tamrel
