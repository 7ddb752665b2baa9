#pragma once

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupFileIdentity.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tamrel {

// One item the cleanup engine proposes for review: a file, or an application with the total size
// of what was measured inside it.
struct CleanupCandidate {
    std::string path;
    std::string name;
    std::int64_t size = 0;
    Date modifiedAt = 0;
    CleanupCategory category = CleanupCategory::largeFiles;
    CleanupFileIdentity identity;
    std::optional<Date> lastUsedAt;              // applications only
    std::optional<std::string> reviewOnlyReason; // why it must be handled in the file manager

    // `name` absent: the last component of `path`.
    static CleanupCandidate make(std::string path, std::optional<std::string> name,
                                 std::int64_t size, Date modifiedAt, CleanupCategory category,
                                 CleanupFileIdentity identity, std::optional<Date> lastUsedAt,
                                 std::optional<std::string> reviewOnlyReason);

    const std::string& id() const { return path; }

    // Only items without a review-only reason may be moved to the Trash by the engine.
    bool canMoveToTrash() const { return !reviewOnlyReason.has_value(); }

    bool operator==(const CleanupCandidate&) const = default;
};

// JSON: keys are the field names; dates are seconds since 2001-01-01; `lastUsedAt` and
// `reviewOnlyReason` are written only when present and may be missing on input.
void to_json(Json& json, const CleanupCandidate& candidate);
void from_json(const Json& json, CleanupCandidate& candidate);

} // namespace tamrel
