/*
 * Converts one moved cleanup item to JSON and back. The two optional fields are left out when
 * absent, and reading resets them first so that a reused entry keeps no old value.
 */
#include "cleanup/CleanupActionEntry.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupActionEntry& entry) {
    json = Json::object();
    json["originalPath"] = entry.originalPath;
    json["currentPath"] = entry.currentPath;
    json["size"] = entry.size;
    json["category"] = entry.category;
    if (entry.snapshot)
        json["snapshot"] = *entry.snapshot;
    // The bookmark is raw bytes, which need not be valid text, so it is stored as Base64.
    if (entry.bookmark)
        json["bookmark"] = base64Encode(*entry.bookmark);
    json["restored"] = entry.restored;
}

void from_json(const Json& json, CleanupActionEntry& entry) {
    using namespace json_fields;
    entry.originalPath = requiredText(json, "originalPath");
    entry.currentPath = requiredText(json, "currentPath");
    entry.size = requiredWholeNumber(json, "size");
    entry.category = required(json, "category").get<CleanupCategory>();
    entry.snapshot.reset();
    if (const Json* snapshot = optional(json, "snapshot"))
        entry.snapshot = snapshot->get<CleanupContentSnapshot>();
    entry.bookmark.reset();
    if (const Json* bookmark = optional(json, "bookmark")) {
        entry.bookmark = base64Decode(bookmark->get<std::string>());
        // Malformed Base64 is reported as a type error; treating it as absent would silently lose
        // the bookmark.
        if (!entry.bookmark)
            throw Json::type_error::create(302, "bookmark must be Base64", bookmark);
    }
    entry.restored = requiredFlag(json, "restored");
}

} // namespace tamrel
