#include "cleanup/CleanupCandidate.h"

#include "common/Paths.h"

namespace tamrel {

CleanupCandidate CleanupCandidate::make(std::string path, std::optional<std::string> name,
                                        std::int64_t size, Date modifiedAt,
                                        CleanupCategory category, CleanupFileIdentity identity,
                                        std::optional<Date> lastUsedAt,
                                        std::optional<std::string> reviewOnlyReason) {
    CleanupCandidate candidate;
    candidate.name = name ? std::move(*name) : paths::lastComponent(path);
    candidate.path = std::move(path);
    candidate.size = size;
    candidate.modifiedAt = modifiedAt;
    candidate.category = category;
    candidate.identity = identity;
    candidate.lastUsedAt = lastUsedAt;
    candidate.reviewOnlyReason = std::move(reviewOnlyReason);
    return candidate;
}

void to_json(Json& json, const CleanupCandidate& candidate) {
    json = Json{
        {"path", candidate.path},         {"name", candidate.name},
        {"size", candidate.size},         {"modifiedAt", dateToReferenceJson(candidate.modifiedAt)},
        {"category", candidate.category}, {"identity", candidate.identity},
    };
    if (candidate.lastUsedAt)
        json["lastUsedAt"] = dateToReferenceJson(*candidate.lastUsedAt);
    if (candidate.reviewOnlyReason)
        json["reviewOnlyReason"] = *candidate.reviewOnlyReason;
}

void from_json(const Json& json, CleanupCandidate& candidate) {
    CleanupCandidate decoded;
    json.at("path").get_to(decoded.path);
    json.at("name").get_to(decoded.name);
    json.at("size").get_to(decoded.size);
    decoded.modifiedAt = dateFromReferenceJson(json.at("modifiedAt"));
    json.at("category").get_to(decoded.category);
    json.at("identity").get_to(decoded.identity);
    if (auto it = json.find("lastUsedAt"); it != json.end() && !it->is_null())
        decoded.lastUsedAt = dateFromReferenceJson(*it);
    if (auto it = json.find("reviewOnlyReason"); it != json.end() && !it->is_null())
        decoded.reviewOnlyReason = it->get<std::string>();
    candidate = std::move(decoded);
}

} // namespace tamrel
