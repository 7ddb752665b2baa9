#pragma once

#include "cleanup/CleanupActionEntry.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// The journal record of one executed cleanup plan; its id is the plan's id.
struct CleanupReceipt {
    std::string id; // upper-case UUID
    std::string title;
    Date date = 0; // made before the first move
    std::string rootPath;
    std::vector<CleanupActionEntry> entries; // in the order of the moves
    std::optional<std::string> error;        // why the run stopped; absent when all were moved
    bool undone = false;
    std::optional<std::vector<std::string>> rootPaths;

    bool operator==(const CleanupReceipt&) const = default;
};

// Keys are the field names; "error" and "rootPaths" only when present; "date" in seconds since
// 2001.
void to_json(Json& json, const CleanupReceipt& receipt);
void from_json(const Json& json, CleanupReceipt& receipt);

} // namespace tamrel
