#pragma once

#include "cleanup/CleanupPlannedItem.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// The one reviewed cleanup plan waiting for the user's confirmation. Two plans are equal only when
// every field is: items in the same order, and `rootPaths` absent in both or equal in both.
struct CleanupPlan {
    std::string id; // upper-case UUID; the confirmation hands it back
    std::string title;
    std::vector<CleanupPlannedItem> items;
    Date createdAt = 0;
    std::string rootPath; // the first authorised root
    std::string explanation;
    std::optional<std::vector<std::string>> rootPaths; // every authorised root, sorted

    bool operator==(const CleanupPlan&) const = default;
};

// Keys are the field names; "rootPaths" only when present; "createdAt" in seconds since 2001.
void to_json(Json& json, const CleanupPlan& plan);
void from_json(const Json& json, CleanupPlan& plan);

} // namespace tamrel
