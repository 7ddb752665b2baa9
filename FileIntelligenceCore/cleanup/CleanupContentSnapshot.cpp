/*
 * Converts a content snapshot to and from its JSON object, leaving the nested identity to that
 * type's own converters, which apply their own checks.
 */
#include "cleanup/CleanupContentSnapshot.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupContentSnapshot& snapshot) {
    json = Json::object();
    json["identity"] = snapshot.identity;
    json["sha256"] = snapshot.sha256;
}

void from_json(const Json& json, CleanupContentSnapshot& snapshot) {
    snapshot.identity = json_fields::required(json, "identity").get<CleanupFileIdentity>();
    snapshot.sha256 = json_fields::requiredText(json, "sha256");
}

} // namespace tamrel
