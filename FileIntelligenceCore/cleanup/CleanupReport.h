#pragma once

#include "cleanup/CleanupCandidate.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrel {

// The result of scanning one folder: the held candidates (largest first), what was counted and
// passed over, and short sentences about what could not be looked at.
struct CleanupReport {
    std::string rootPath;
    std::vector<CleanupCandidate> candidates;
    std::int64_t scannedFiles = 0;
    std::int64_t scannedBytes = 0;
    std::int64_t skippedCount = 0;
    std::vector<std::string> issues;
    bool isPartial = false;
    bool reachedLimit = false;
    Date startedAt = 0;
    Date finishedAt = 0;

    bool operator==(const CleanupReport&) const = default;
};

// JSON: keys are the field names; dates are seconds since 2001-01-01.
void to_json(Json& json, const CleanupReport& report);
void from_json(const Json& json, CleanupReport& report);

} // namespace tamrel
