/*
 * Converts a settings record to JSON text and back. Writing builds one JSON object, with the
 * bookmarks in Base64, and escapes its slashes. Reading parses the text and passes each value
 * through a small checker that returns it as a C++ type or throws through one shared function, so
 * a caller gets a complete record or an exception. The key names are spelled out separately in the
 * two directions and must stay the same in both.
 */
#include "model/Preferences.h"

#include "common/Json.h"
#include "model/ModelTexts.h"

namespace tamrel {

namespace {

// Being [[noreturn]], it lets the checkers below use a value straight after their test, with no
// else branch. The detail is joined directly to the lead, so it must finish that sentence and
// bring its own full stop.
[[noreturn]] void refuse(const std::string& detail) {
    throw SettingsFormatError(std::string(texts::kSettingsDamagedLead) + detail);
}

// The result refers into `object`, which must outlive it. `where` is appended right after
// "missing" and so starts with a space: " in a project" gives “id” is missing in a project. It is
// empty for top-level keys.
const Json& member(const Json& object, const char* key, const char* where) {
    auto it = object.find(key);
    if (it == object.end())
        refuse(std::string("“") + key + "” is missing" + where + ".");
    return *it;
}

// Run before any key is looked up: find() on a non-object returns end(), so a wrong type would
// otherwise be reported as a missing key.
const Json& objectValue(const Json& value, const char* what) {
    if (!value.is_object())
        refuse(std::string(what) + " is not an object.");
    return value;
}

const Json& arrayValue(const Json& value, const char* key) {
    if (!value.is_array())
        refuse(std::string("“") + key + "” is not a list.");
    return value;
}

// The type test comes first so that a wrong type ends in SettingsFormatError and not in the JSON
// library's own exception. Numbers are not converted to text.
std::string stringValue(const Json& value, const char* key) {
    if (!value.is_string())
        refuse(std::string("“") + key + "” is not a text.");
    return value.get<std::string>();
}

// Only the JSON literals pass; 0, 1 and "true" are refused.
bool boolValue(const Json& value, const char* key) {
    if (!value.is_boolean())
        refuse(std::string("“") + key + "” is not true or false.");
    return value.get<bool>();
}

// Returns the form canonicalUuid produces, not the text as it stood in the file, so ids can be
// compared as plain strings.
std::string uuidValue(const Json& value, const char* key) {
    auto uuid = canonicalUuid(stringValue(value, key));
    if (!uuid)
        refuse(std::string("“") + key + "” is not a UUID.");
    return *uuid;
}

FolderGrant decodeGrant(const Json& json) {
    objectValue(json, "A connected folder");
    FolderGrant grant;
    grant.path = stringValue(member(json, "path", " in a connected folder"), "path");
    grant.available = boolValue(member(json, "available", " in a connected folder"), "available");
    // A missing or null bookmark leaves the grant without one, but a bookmark that is present and
    // malformed refuses the whole file.
    if (auto it = json.find("bookmark"); it != json.end() && !it->is_null()) {
        auto bytes = base64Decode(stringValue(*it, "bookmark"));
        if (!bytes)
            refuse("“bookmark” is not Base64.");
        grant.bookmark = std::move(*bytes);
    }
    return grant;
}

ProjectSpace decodeSpace(const Json& json) {
    objectValue(json, "A project");
    ProjectSpace space;
    space.id = uuidValue(member(json, "id", " in a project"), "id");
    space.name = stringValue(member(json, "name", " in a project"), "name");
    // The order of the list is kept and an empty list is accepted. One entry that is not a string
    // refuses the file.
    for (const auto& path : arrayValue(member(json, "paths", " in a project"), "paths"))
        space.paths.push_back(stringValue(path, "paths"));
    return space;
}

SavedSearch decodeSearch(const Json& json) {
    objectValue(json, "A saved search");
    SavedSearch search;
    search.id = uuidValue(member(json, "id", " in a saved search"), "id");
    search.name = stringValue(member(json, "name", " in a saved search"), "name");
    search.query = stringValue(member(json, "query", " in a saved search"), "query");
    return search;
}

// Used for the listed projects and for the recently deleted one, so decodeSpace can read both.
Json encodeSpace(const ProjectSpace& space) {
    return Json{{"id", space.id}, {"name", space.name}, {"paths", space.paths}};
}

} // namespace

// Strict error handling makes dump() throw on a string that is not valid UTF-8 instead of
// replacing its bytes; that exception passes to the caller.
std::string Preferences::encode() const {
    Json json = Json::object();
    // Created as an array explicitly so that no grants gives [] and not null, which arrayValue
    // would refuse on reading. The same holds for the two lists below.
    Json grants = Json::array();
    for (const auto& grant : roots) {
        Json object{{"path", grant.path}, {"available", grant.available}};
        if (grant.bookmark)
            object["bookmark"] = base64Encode(*grant.bookmark);
        grants.push_back(std::move(object));
    }
    json["roots"] = std::move(grants);
    Json projects = Json::array();
    for (const auto& space : spaces)
        projects.push_back(encodeSpace(space));
    json["spaces"] = std::move(projects);
    Json saved = Json::array();
    for (const auto& search : searches)
        saved.push_back(Json{{"id", search.id}, {"name", search.name}, {"query", search.query}});
    json["searches"] = std::move(saved);
    json["exclusions"] = exclusions;
    json["appearance"] = appearance;
    json["developerMode"] = developerMode;
    json["shortcutChoice"] = shortcutChoice;
    // Tests whether a value is present, not whether it is true: an offered flag of false is still
    // written. Unset members leave no key, which decode reads as unset again.
    if (homeAccessOffered)
        json["homeAccessOffered"] = *homeAccessOffered;
    if (themeChoice)
        json["themeChoice"] = *themeChoice;
    if (recentlyDeletedSpace)
        json["recentlyDeletedSpace"] = encodeSpace(*recentlyDeletedSpace);

    // Compact output; the only "/" in compact JSON are inside strings, where they are escaped.
    const std::string compact = json.dump(-1, ' ', false, Json::error_handler_t::strict);
    std::string escaped;
    escaped.reserve(compact.size() + compact.size() / 8);
    // For example, a/b is written as a\/b, which a JSON parser reads back as a/b.
    for (char c : compact) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

Preferences Preferences::decode(std::string_view text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception&) {
        // A number too large to hold is a range error, not a syntax error; either way the file's
        // bytes are not repeated.
        refuse("it is not valid JSON.");
    }
    objectValue(json, "The settings");
    // Starts out with the struct's defaults, but none of them can hide a missing key: each
    // required member is overwritten below or the decoding throws. Only the three optional members
    // may stay as they are, that is, unset.
    Preferences preferences;
    for (const auto& grant : arrayValue(member(json, "roots", ""), "roots"))
        preferences.roots.push_back(decodeGrant(grant));
    for (const auto& space : arrayValue(member(json, "spaces", ""), "spaces"))
        preferences.spaces.push_back(decodeSpace(space));
    for (const auto& search : arrayValue(member(json, "searches", ""), "searches"))
        preferences.searches.push_back(decodeSearch(search));
    preferences.exclusions = stringValue(member(json, "exclusions", ""), "exclusions");
    preferences.appearance = stringValue(member(json, "appearance", ""), "appearance");
    preferences.developerMode = boolValue(member(json, "developerMode", ""), "developerMode");
    preferences.shortcutChoice = stringValue(member(json, "shortcutChoice", ""), "shortcutChoice");
    if (auto it = json.find("homeAccessOffered"); it != json.end() && !it->is_null())
        preferences.homeAccessOffered = boolValue(*it, "homeAccessOffered");
    if (auto it = json.find("themeChoice"); it != json.end() && !it->is_null())
        preferences.themeChoice = stringValue(*it, "themeChoice");
    if (auto it = json.find("recentlyDeletedSpace"); it != json.end() && !it->is_null())
        preferences.recentlyDeletedSpace = decodeSpace(*it);
    return preferences;
}

} // namespace tamrel
