/*
 * Turns a cleanup receipt into a JSON object and back, through the to_json and from_json pair that
 * the JSON library finds by argument type. The entries convert through a pair of their own, so one
 * entry that cannot be read fails the whole receipt.
 */
#include "cleanup/CleanupReceipt.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupReceipt& receipt) {
    json = Json::object();
    json["id"] = receipt.id;
    json["title"] = receipt.title;
    json["date"] = dateToReferenceJson(receipt.date);
    json["rootPath"] = receipt.rootPath;
    json["entries"] = receipt.entries;
    if (receipt.error)
        json["error"] = *receipt.error;
    json["undone"] = receipt.undone;
    if (receipt.rootPaths)
        json["rootPaths"] = *receipt.rootPaths;
}

void from_json(const Json& json, CleanupReceipt& receipt) {
    using namespace json_fields;
    receipt.id = requiredUuid(json, "id");
    receipt.title = requiredText(json, "title");
    receipt.date = requiredDate(json, "date");
    receipt.rootPath = requiredText(json, "rootPath");
    receipt.entries = required(json, "entries").get<std::vector<CleanupActionEntry>>();
    // Cleared first, since a reused receipt would otherwise keep its old error when the key is
    // absent.
    receipt.error.reset();
    if (const Json* error = optional(json, "error"))
        receipt.error = error->get<std::string>();
    receipt.undone = requiredFlag(json, "undone");
    receipt.rootPaths.reset();
    if (const Json* roots = optional(json, "rootPaths"))
        receipt.rootPaths = roots->get<std::vector<std::string>>();
}

} // namespace tamrel
