/*
 * Builds index records, converts them to and from JSON, and hashes them. Writing and reading
 * mirror each other key by key, and file kinds nested in a record go through their own pair of
 * converters. The hash takes in every field the defaulted equality compares, so a new field
 * belongs in the factory, both JSON directions and the hash.
 */
#include "index/FileRecord.h"

#include "common/Json.h"
#include "common/Paths.h"

#include <functional>

namespace tamrel {

FileRecord FileRecord::make(std::string path, std::optional<std::string> name, FileKind kind,
                            std::int64_t size, Date createdAt, Date modifiedAt, Date indexedAt,
                            std::string content, std::string contentStatus,
                            std::optional<std::string> sourceURL, std::optional<std::string> sha256,
                            std::string rootPath, std::optional<Date> downloadedAt) {
    FileRecord record;
    // Must run before `path` is moved from on the next line, because the default name is cut from
    // it.
    record.name = name ? std::move(*name) : paths::lastComponent(path);
    record.path = std::move(path);
    record.kind = kind;
    record.size = size;
    record.createdAt = createdAt;
    record.modifiedAt = modifiedAt;
    record.indexedAt = indexedAt;
    record.content = std::move(content);
    record.contentStatus = std::move(contentStatus);
    record.sourceURL = std::move(sourceURL);
    record.downloadedAt = downloadedAt;
    record.sha256 = std::move(sha256);
    record.rootPath = std::move(rootPath);
    return record;
}

// Without this overload the JSON library would write the enum as its integer, tying stored data to
// the order of the enumerators.
void to_json(Json& json, FileKind kind) {
    json = std::string(rawValue(kind));
}

void from_json(const Json& json, FileKind& kind) {
    auto parsed = fileKindFromRawValue(json.get<std::string>());
    // An unknown kind is an error, not `other`: "PDF" throws because only "pdf" is a raw value.
    // `kind` is then left as it was.
    if (!parsed)
        throw Json::other_error::create(
            501, "unknown file kind \"" + json.get<std::string>() + "\"", &json);
    kind = *parsed;
}

void to_json(Json& json, const FileRecord& record) {
    json = Json::object();
    json["path"] = record.path;
    json["name"] = record.name;
    json["kind"] = record.kind;
    json["size"] = record.size;
    json["createdAt"] = dateToReferenceJson(record.createdAt);
    json["modifiedAt"] = dateToReferenceJson(record.modifiedAt);
    json["indexedAt"] = dateToReferenceJson(record.indexedAt);
    json["content"] = record.content;
    json["contentStatus"] = record.contentStatus;
    // An empty optional leaves its key out instead of writing null; the reader takes either form
    // as absent.
    if (record.sourceURL)
        json["sourceURL"] = *record.sourceURL;
    if (record.downloadedAt)
        json["downloadedAt"] = dateToReferenceJson(*record.downloadedAt);
    if (record.sha256)
        json["sha256"] = *record.sha256;
    json["rootPath"] = record.rootPath;
}

// Decodes into a local record and moves it out last, so a missing key, wrong type or unknown kind
// throws with the caller's record unchanged.
void from_json(const Json& json, FileRecord& record) {
    FileRecord decoded;
    decoded.path = json.at("path").get<std::string>();
    decoded.name = json.at("name").get<std::string>();
    decoded.kind = json.at("kind").get<FileKind>();
    decoded.size = json.at("size").get<std::int64_t>();
    decoded.createdAt = dateFromReferenceJson(json.at("createdAt"));
    decoded.modifiedAt = dateFromReferenceJson(json.at("modifiedAt"));
    decoded.indexedAt = dateFromReferenceJson(json.at("indexedAt"));
    decoded.content = json.at("content").get<std::string>();
    decoded.contentStatus = json.at("contentStatus").get<std::string>();
    // A missing key and an explicit null both leave the optional empty, but a value of another
    // type still throws.
    if (auto it = json.find("sourceURL"); it != json.end() && !it->is_null())
        decoded.sourceURL = it->get<std::string>();
    if (auto it = json.find("downloadedAt"); it != json.end() && !it->is_null())
        decoded.downloadedAt = dateFromReferenceJson(*it);
    if (auto it = json.find("sha256"); it != json.end() && !it->is_null())
        decoded.sha256 = it->get<std::string>();
    decoded.rootPath = json.at("rootPath").get<std::string>();
    record = std::move(decoded);
}

} // namespace tamrel

namespace {

// Folds one hash into the running seed. The result depends on order, so swapping the path and name
// texts normally changes it. From seed 0 both shifts give 0, and value 1 yields
// 0x9e3779b97f4a7c16.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Mixes in presence first, so an absent value differs from a present one whose own hash is 0.
template <typename T> void combineOptional(std::size_t& seed, const std::optional<T>& value) {
    combine(seed, value.has_value());
    if (value)
        combine(seed, std::hash<T>{}(*value));
}

} // namespace

// Equal records must hash equally, so nothing may be mixed in here that equality ignores. The
// result suits in-memory containers only, since `std::hash` values may differ between library
// implementations.
std::size_t
std::hash<tamrel::FileRecord>::operator()(const tamrel::FileRecord& record) const noexcept {
    std::size_t seed = 0;
    combine(seed, std::hash<std::string>{}(record.path));
    combine(seed, std::hash<std::string>{}(record.name));
    combine(seed, std::hash<std::string_view>{}(tamrel::rawValue(record.kind)));
    combine(seed, std::hash<std::int64_t>{}(record.size));
    combine(seed, std::hash<double>{}(record.createdAt));
    combine(seed, std::hash<double>{}(record.modifiedAt));
    combine(seed, std::hash<double>{}(record.indexedAt));
    combine(seed, std::hash<std::string>{}(record.content));
    combine(seed, std::hash<std::string>{}(record.contentStatus));
    combineOptional(seed, record.sourceURL);
    combineOptional(seed, record.downloadedAt);
    combineOptional(seed, record.sha256);
    combine(seed, std::hash<std::string>{}(record.rootPath));
    return seed;
}
