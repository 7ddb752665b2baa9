/*
 * Converts a whole cleanup plan to and from JSON, with each item handled by the planned item's own
 * converters. The id must be a UUID, and the root list is the one part that may be absent.
 */
#include "cleanup/CleanupPlan.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupPlan& plan) {
    json = Json::object();
    json["id"] = plan.id;
    json["title"] = plan.title;
    json["items"] = plan.items;
    json["createdAt"] = dateToReferenceJson(plan.createdAt);
    json["rootPath"] = plan.rootPath;
    json["explanation"] = plan.explanation;
    // Leaving the key out keeps an absent list distinct from an empty one.
    if (plan.rootPaths)
        json["rootPaths"] = *plan.rootPaths;
}

void from_json(const Json& json, CleanupPlan& plan) {
    using namespace json_fields;
    plan.id = requiredUuid(json, "id");
    plan.title = requiredText(json, "title");
    plan.items = required(json, "items").get<std::vector<CleanupPlannedItem>>();
    plan.createdAt = requiredDate(json, "createdAt");
    plan.rootPath = requiredText(json, "rootPath");
    plan.explanation = requiredText(json, "explanation");
    // Clears roots left from an earlier use of the same object when the key is missing.
    plan.rootPaths.reset();
    if (const Json* roots = optional(json, "rootPaths"))
        plan.rootPaths = roots->get<std::vector<std::string>>();
}

} // namespace tamrel
