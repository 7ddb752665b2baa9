#pragma once

#include "actions/PlannedFileAction.h"
#include "actions/RetainedFile.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// A plan ready for review. Plans live only in memory: the caller holds one and hands it back for
// execution.
struct ActionPlan {
    std::string id; // upper-case UUID, new for every plan
    std::string title;
    std::vector<PlannedFileAction> items; // in the order they will be carried out
    std::string explanation;
    Date createdAt = 0;
    std::vector<RetainedFile> retainedFiles;

    // The monotonic clock's reading when the plan was made. Kept only in memory (never in JSON),
    // so that a wall clock set back cannot make an old plan look fresh; a plan without it cannot
    // prove its age and is treated as expired.
    std::optional<double> monotonicCreatedAt;

    bool operator==(const ActionPlan&) const = default;
};

// Keys "id", "title", "items", "explanation", "createdAt", "retainedFiles".
void to_json(Json& json, const ActionPlan& plan);
void from_json(const Json& json, ActionPlan& plan);

} // namespace tamrel
