/*
 * Builds cleanup candidates and converts them to and from JSON. The factory stores the values its
 * caller gathered without checking them, while the two conversions use the same keys, so a written
 * candidate can be read back. Category and identity are handled by the JSON conversions of their
 * own types.
 */
#include "cleanup/CleanupCandidate.h"

#include "common/JsonFields.h"
#include "common/Paths.h"

namespace tamrel {

CleanupCandidate CleanupCandidate::make(std::string path, std::optional<std::string> name,
                                        std::int64_t size, Date modifiedAt,
                                        CleanupCategory category, CleanupFileIdentity identity,
                                        std::optional<Date> lastUsedAt,
                                        std::optional<std::string> reviewOnlyReason) {
    CleanupCandidate candidate;
    // The name must be settled before the next line moves the path away, or the fallback would
    // take its last component from a moved-from string. A name that is present but empty is kept
    // and does not trigger the fallback.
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
    // Decoding fills a local first, so an exception from any field leaves the caller's candidate
    // as it was.
    CleanupCandidate decoded;
    decoded.path = json_fields::requiredText(json, "path");
    decoded.name = json_fields::requiredText(json, "name");
    decoded.size = json_fields::requiredWholeNumber(json, "size");
    decoded.modifiedAt = json_fields::requiredDate(json, "modifiedAt");
    json_fields::required(json, "category").get_to(decoded.category);
    json_fields::required(json, "identity").get_to(decoded.identity);
    if (const Json* lastUsed = json_fields::optional(json, "lastUsedAt"))
        decoded.lastUsedAt = dateFromReferenceJson(*lastUsed);
    if (const Json* reason = json_fields::optional(json, "reviewOnlyReason"))
        decoded.reviewOnlyReason = reason->get<std::string>();
    candidate = std::move(decoded);
}

} // namespace tamrel
