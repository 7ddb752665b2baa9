/*
 * Converts one entry to a JSON object and back, handing its operation and snapshot to those types'
 * own converters. An entry without a bookmark has no "bookmark" key at all, and reading such an
 * object yields an entry without one.
 */
#include "actions/ActionEntry.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const ActionEntry& entry) {
    json = Json::object();
    json["originalPath"] = entry.originalPath;
    json["currentPath"] = entry.currentPath;
    json["operation"] = entry.operation;
    json["snapshot"] = entry.snapshot;
    json["restored"] = entry.restored;
    // Bookmark bytes are opaque and may not be valid UTF-8, which JSON text must be, so they are
    // written as Base64.
    if (entry.bookmark)
        json["bookmark"] = base64Encode(*entry.bookmark);
}

void from_json(const Json& json, ActionEntry& entry) {
    using namespace json_fields;
    requireObject(json, "entry");
    entry.originalPath = text(required(json, "originalPath"), "originalPath");
    entry.currentPath = text(required(json, "currentPath"), "currentPath");
    entry.operation = required(json, "operation").get<FileOperation>();
    entry.snapshot = required(json, "snapshot").get<FileSnapshot>();
    entry.restored = flag(required(json, "restored"), "restored");
    // Cleared first: when the key is absent nothing below assigns it, and a reused entry would
    // keep its old bookmark.
    entry.bookmark.reset();
    if (const Json* bookmark = optional(json, "bookmark"))
        entry.bookmark = data(*bookmark, "bookmark");
}

} // namespace tamrel
