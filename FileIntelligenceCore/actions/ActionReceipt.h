#pragma once

#include "actions/ActionEntry.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// The record of one executed plan, kept in the action journal. `id`, `title` and `date` never
// change once written; `entries` grows during execution, `undone` and `error` are set at the end.
struct ActionReceipt {
    std::string id; // the executed plan's id, upper-case
    std::string title;
    Date date = 0; // when execution began
    std::vector<ActionEntry> entries;
    bool undone = false;
    std::optional<std::string> error; // why execution stopped early

    bool operator==(const ActionReceipt&) const = default;
};

// Keys "id", "title", "date", "entries", "undone", "error" (left out when absent).
void to_json(Json& json, const ActionReceipt& receipt);
void from_json(const Json& json, ActionReceipt& receipt);

} // namespace tamrel
