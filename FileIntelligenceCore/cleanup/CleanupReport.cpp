#include "cleanup/CleanupReport.h"

#include "cleanup/CleanupJsonFields.h"

namespace tamrel {

void to_json(Json& json, const CleanupReport& report) {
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
    CleanupReport decoded;
    decoded.rootPath = cleanup_json::text(json, "rootPath");
    cleanup_json::required(json, "candidates").get_to(decoded.candidates);
    decoded.scannedFiles = cleanup_json::integer(json, "scannedFiles");
    decoded.scannedBytes = cleanup_json::integer(json, "scannedBytes");
    decoded.skippedCount = cleanup_json::integer(json, "skippedCount");
    cleanup_json::required(json, "issues").get_to(decoded.issues);
    decoded.isPartial = cleanup_json::flag(json, "isPartial");
    decoded.reachedLimit = cleanup_json::flag(json, "reachedLimit");
    decoded.startedAt = cleanup_json::date(json, "startedAt");
    decoded.finishedAt = cleanup_json::date(json, "finishedAt");
    report = std::move(decoded);
}

} // namespace tamrel
