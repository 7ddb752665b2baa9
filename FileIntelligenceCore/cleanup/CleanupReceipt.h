#pragma once

#include "cleanup/CleanupActionEntry.h"
#include "common/Date.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace tamrel {

// Why a run stopped, as data, so that the window can word it without reading `error` back.
struct CleanupStop {
    std::string reason;          // the run's own sentence, or the platform's text of a system error
    std::string context;         // what a system error is about (usually a path), else empty
    int errorNumber = 0;         // a system error's errno value, else 0
    bool historyUnsaved = false; // the stop could not be written to the journal

    bool operator==(const CleanupStop&) const = default;
};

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
    std::optional<CleanupStop> stop; // present with `error`; absent in older journals

    bool operator==(const CleanupReceipt&) const = default;
};

// Keys are the field names; "error", "rootPaths" and "stop" only when present; "date" in seconds
// since 2001.
void to_json(Json& json, const CleanupReceipt& receipt);
void from_json(const Json& json, CleanupReceipt& receipt);

} // namespace tamrel
