#pragma once

#include "common/JsonFwd.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel {

// The six kinds of cleanup candidates, in the order the workspace lists them.
enum class CleanupCategory {
    largeFiles,
    oldDownloads,
    oldScreenshots,
    installers,
    unusedApps,
    cachesAndLogs,
};

// Every category in declaration order.
inline constexpr std::array<CleanupCategory, 6> kAllCleanupCategories{
    CleanupCategory::largeFiles, CleanupCategory::oldDownloads, CleanupCategory::oldScreenshots,
    CleanupCategory::installers, CleanupCategory::unusedApps,   CleanupCategory::cachesAndLogs,
};

// The case name ("largeFiles"): the form stored in JSON.
std::string_view rawValue(CleanupCategory category);

// The category whose raw value is exactly `text` (case-sensitive), or nothing.
std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text);

// Display name ("Large files").
std::string_view title(CleanupCategory category);

// The rule as the user reads it.
std::string_view reason(CleanupCategory category);

// JSON: the raw value text; reading any other text throws Json::other_error.
void to_json(Json& json, CleanupCategory category);
void from_json(const Json& json, CleanupCategory& category);

} // namespace tamrel
