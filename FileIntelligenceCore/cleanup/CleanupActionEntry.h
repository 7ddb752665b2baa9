#pragma once

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupContentSnapshot.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tamrel {

// One item moved by an executed cleanup, identified by where it was before the move.
struct CleanupActionEntry {
    std::string originalPath;
    std::string currentPath; // its place in the Trash
    std::int64_t size = 0;
    CleanupCategory category = CleanupCategory::largeFiles;
    std::optional<CleanupContentSnapshot> snapshot; // set once the moved item matched its review
    std::optional<std::string> bookmark;            // raw bytes; the engine never sets it
    bool restored = false;

    const std::string& id() const { return originalPath; }

    bool operator==(const CleanupActionEntry&) const = default;
};

// Keys are the field names; "snapshot" and "bookmark" (Base64) only when present.
void to_json(Json& json, const CleanupActionEntry& entry);
void from_json(const Json& json, CleanupActionEntry& entry);

} // namespace tamrel
