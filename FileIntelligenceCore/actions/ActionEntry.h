#pragma once

#include "actions/FileOperation.h"
#include "actions/FileSnapshot.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>

namespace tamrel {

// One executed change inside a receipt: where the file was, where it is now, and the file as it
// was found right after the change.
struct ActionEntry {
    std::string originalPath;
    std::string currentPath; // inside the Trash's files folder, or the new name
    FileOperation operation = FileOperation::trash;
    FileSnapshot snapshot;               // taken at currentPath right after the change
    bool restored = false;               // set once undo has moved the file back
    std::optional<std::string> bookmark; // opaque access data; Tamrel on Linux writes none

    bool operator==(const ActionEntry&) const = default;
};

// Keys "originalPath", "currentPath", "operation", "snapshot", "restored", "bookmark" (Base64,
// left out when absent).
void to_json(Json& json, const ActionEntry& entry);
void from_json(const Json& json, ActionEntry& entry);

} // namespace tamrel
