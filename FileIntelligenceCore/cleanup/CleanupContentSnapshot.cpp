#include "cleanup/CleanupContentSnapshot.h"

#include "cleanup/CleanupJsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupContentSnapshot& snapshot) {
    json = Json::object();
    json["identity"] = snapshot.identity;
    json["sha256"] = snapshot.sha256;
}

void from_json(const Json& json, CleanupContentSnapshot& snapshot) {
    snapshot.identity = cleanup_json::required(json, "identity").get<CleanupFileIdentity>();
    snapshot.sha256 = cleanup_json::text(json, "sha256");
}

} // namespace tamrel
