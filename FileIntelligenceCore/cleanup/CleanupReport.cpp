/*
 * Turns a scan report into a JSON object and back, with each candidate converted in turn by its
 * own to_json and from_json. Both directions spell out the same ten keys, so a renamed key has to
 * change in both, and reports stored under the old name then fail to load.
 */
#include "cleanup/CleanupReport.h"

#include "common/JsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupReport& report) {
    // Each inner pair starts with a string, so the library builds an object here, not an array.
    json = Json{
        {"rootPath", report.rootPath},
        {"candidates", report.candidates},
        {"scannedFiles", report.scannedFiles},
        {"scannedBytes", report.scannedBytes},
        {"skippedCount", report.skippedCount},
        {"issues", report.issues},
        {"isPartial", report.isPartial},
        {"reachedLimit", report.reachedLimit},
        {"startedAt", dateToReferenceJson(report.startedAt)},
        {"finishedAt", dateToReferenceJson(report.finishedAt)},
    };
}

void from_json(const Json& json, CleanupReport& report) {
    // Decoded into a local first, so a throw leaves the caller's report as it was.
    CleanupReport decoded;
    decoded.rootPath = json_fields::requiredText(json, "rootPath");
    json_fields::required(json, "candidates").get_to(decoded.candidates);
    decoded.scannedFiles = json_fields::requiredWholeNumber(json, "scannedFiles");
    decoded.scannedBytes = json_fields::requiredWholeNumber(json, "scannedBytes");
    decoded.skippedCount = json_fields::requiredWholeNumber(json, "skippedCount");
    json_fields::required(json, "issues").get_to(decoded.issues);
    decoded.isPartial = json_fields::requiredFlag(json, "isPartial");
    decoded.reachedLimit = json_fields::requiredFlag(json, "reachedLimit");
    decoded.startedAt = json_fields::requiredDate(json, "startedAt");
    decoded.finishedAt = json_fields::requiredDate(json, "finishedAt");
    report = std::move(decoded);
}

} // namespace tamrel
