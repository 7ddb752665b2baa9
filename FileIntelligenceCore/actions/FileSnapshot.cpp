/*
 * Compares file snapshots and carries them to and from JSON, one key for each field.
 */
#include "actions/FileSnapshot.h"

#include "common/JsonFields.h"

#include <cmath>

namespace tamrel {

bool FileSnapshot::operator==(const FileSnapshot& other) const {
    // The date is a floating-point number that may pick up rounding, hence the tolerance: 10.0 and
    // 10.0000005 match, 10.000002 does not.
    return size == other.size && inode == other.inode && device == other.device &&
           digest == other.digest && std::fabs(modified - other.modified) < 0.000001;
}

void to_json(Json& json, const FileSnapshot& snapshot) {
    json = Json::object();
    json["size"] = snapshot.size;
    json["modified"] = dateToReferenceJson(snapshot.modified);
    json["inode"] = snapshot.inode;
    json["device"] = snapshot.device;
    json["digest"] = snapshot.digest;
}

void from_json(const Json& json, FileSnapshot& snapshot) {
    using namespace json_fields;
    requireObject(json, "snapshot");
    // Fields are filled one by one, so a throw at a later key leaves the earlier ones already
    // overwritten.
    snapshot.size = unsignedInteger(required(json, "size"), "size");
    snapshot.modified = date(required(json, "modified"), "modified");
    snapshot.inode = unsignedInteger(required(json, "inode"), "inode");
    snapshot.device = unsignedInteger(required(json, "device"), "device");
    snapshot.digest = text(required(json, "digest"), "digest");
}

} // namespace tamrel
