#pragma once

#include "actions/FileOperation.h"
#include "actions/FileSnapshot.h"
#include "common/JsonFwd.h"

#include <optional>
#include <string>

namespace tamrel {

// One change of a plan: which file, what happens to it, and the file as it was reviewed.
struct PlannedFileAction {
    std::string sourcePath;
    std::optional<std::string> destinationPath; // the new name's full path; absent for trash
    FileOperation operation = FileOperation::trash;
    FileSnapshot snapshot;

    const std::string& id() const { return sourcePath; }

    bool operator==(const PlannedFileAction&) const = default;
};

// Keys "sourcePath", "destinationPath" (left out when absent), "operation", "snapshot".
void to_json(Json& json, const PlannedFileAction& action);
void from_json(const Json& json, PlannedFileAction& action);

} // namespace tamrel
