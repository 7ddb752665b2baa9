/*
 * Converts one change of a plan to JSON and back under the same four keys. The destination is
 * written only when there is one, so its absence survives the round trip.
 */
#include "actions/PlannedFileAction.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const PlannedFileAction& action) {
    json = Json::object();
    json["sourcePath"] = action.sourcePath;
    if (action.destinationPath)
        json["destinationPath"] = *action.destinationPath;
    json["operation"] = action.operation;
    json["snapshot"] = action.snapshot;
}

void from_json(const Json& json, PlannedFileAction& action) {
    using namespace json_fields;
    requireObject(json, "item");
    action.sourcePath = text(required(json, "sourcePath"), "sourcePath");
    // Cleared first, because the caller's object may already hold a destination that a record
    // without the key must not keep.
    action.destinationPath.reset();
    if (const Json* destination = optional(json, "destinationPath"))
        action.destinationPath = text(*destination, "destinationPath");
    action.operation = required(json, "operation").get<FileOperation>();
    action.snapshot = required(json, "snapshot").get<FileSnapshot>();
}

} // namespace tamrel
