/*
 * Converts a plan to a JSON object and back, with its items and retained files as arrays in their
 * original order. The monotonic reading is not written, so a decoded plan never has one.
 */
#include "actions/ActionPlan.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const ActionPlan& plan) {
    json = Json::object();
    json["id"] = plan.id;
    json["title"] = plan.title;
    json["items"] = plan.items;
    json["explanation"] = plan.explanation;
    json["createdAt"] = dateToReferenceJson(plan.createdAt);
    json["retainedFiles"] = plan.retainedFiles;
}

void from_json(const Json& json, ActionPlan& plan) {
    using namespace json_fields;
    requireObject(json, "plan");
    plan.id = uuid(required(json, "id"), "id");
    plan.title = text(required(json, "title"), "title");
    plan.items = requireArray(json, "items").get<std::vector<PlannedFileAction>>();
    plan.explanation = text(required(json, "explanation"), "explanation");
    plan.createdAt = date(required(json, "createdAt"), "createdAt");
    plan.retainedFiles = requireArray(json, "retainedFiles").get<std::vector<RetainedFile>>();
    // Without this, decoding into a plan already in use would leave its earlier reading attached
    // to the new contents.
    plan.monotonicCreatedAt.reset();
}

} // namespace tamrel
