/*
 * Converts a retained copy to JSON and back; both fields are required when reading, so an entry
 * without its snapshot is refused.
 */
#include "actions/RetainedFile.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const RetainedFile& file) {
    json = Json::object();
    json["path"] = file.path;
    json["snapshot"] = file.snapshot;
}

void from_json(const Json& json, RetainedFile& file) {
    using namespace json_fields;
    requireObject(json, "retained file");
    file.path = text(required(json, "path"), "path");
    file.snapshot = required(json, "snapshot").get<FileSnapshot>();
}

} // namespace tamrel
