#pragma once

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupContentSnapshot.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <string>

namespace tamrel {

// One item of a reviewed cleanup plan, identified by its path; every field is fixed at review.
struct CleanupPlannedItem {
    std::string sourcePath;
    std::string name;
    std::int64_t size = 0;
    CleanupCategory category = CleanupCategory::largeFiles;
    CleanupContentSnapshot snapshot;

    const std::string& id() const { return sourcePath; }

    bool operator==(const CleanupPlannedItem&) const = default;
};

// Keys "sourcePath", "name", "size", "category", "snapshot"; all required.
void to_json(Json& json, const CleanupPlannedItem& item);
void from_json(const Json& json, CleanupPlannedItem& item);

} // namespace tamrel
