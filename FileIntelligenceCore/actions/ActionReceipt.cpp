/*
 * Converts a receipt to a JSON object and back, with its entries as an array in the order they
 * were added. Only the error is optional: a receipt without one has no "error" key.
 */
#include "actions/ActionReceipt.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const ActionReceipt& receipt) {
    json = Json::object();
    json["id"] = receipt.id;
    json["title"] = receipt.title;
    json["date"] = dateToReferenceJson(receipt.date);
    json["entries"] = receipt.entries;
    json["undone"] = receipt.undone;
    if (receipt.error)
        json["error"] = *receipt.error;
}

void from_json(const Json& json, ActionReceipt& receipt) {
    using namespace json_fields;
    requireObject(json, "receipt");
    receipt.id = uuid(required(json, "id"), "id");
    receipt.title = text(required(json, "title"), "title");
    receipt.date = date(required(json, "date"), "date");
    receipt.entries = requireArray(json, "entries").get<std::vector<ActionEntry>>();
    receipt.undone = flag(required(json, "undone"), "undone");
    // Cleared first, so that a reused receipt does not keep the error of an earlier run when the
    // key is absent.
    receipt.error.reset();
    if (const Json* error = optional(json, "error"))
        receipt.error = text(*error, "error");
}

} // namespace tamrel
