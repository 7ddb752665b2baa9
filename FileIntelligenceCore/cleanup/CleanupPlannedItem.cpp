/*
 * Converts one reviewed item to and from JSON, delegating category and snapshot to their own
 * converters.
 */
#include "cleanup/CleanupPlannedItem.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupPlannedItem& item) {
    json = Json::object();
    json["sourcePath"] = item.sourcePath;
    json["name"] = item.name;
    json["size"] = item.size;
    json["category"] = item.category;
    json["snapshot"] = item.snapshot;
}

void from_json(const Json& json, CleanupPlannedItem& item) {
    using namespace json_fields;
    item.sourcePath = requiredText(json, "sourcePath");
    item.name = requiredText(json, "name");
    // The size is read as a whole number and is not compared with the size inside the snapshot's
    // identity.
    item.size = requiredWholeNumber(json, "size");
    item.category = required(json, "category").get<CleanupCategory>();
    item.snapshot = required(json, "snapshot").get<CleanupContentSnapshot>();
}

} // namespace tamrel
