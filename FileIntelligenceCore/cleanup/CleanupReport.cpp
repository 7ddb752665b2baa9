#include "cleanup/CleanupReport.h"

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
    json.at("rootPath").get_to(decoded.rootPath);
    json.at("candidates").get_to(decoded.candidates);
    json.at("scannedFiles").get_to(decoded.scannedFiles);
    json.at("scannedBytes").get_to(decoded.scannedBytes);
    json.at("skippedCount").get_to(decoded.skippedCount);
    json.at("issues").get_to(decoded.issues);
    json.at("isPartial").get_to(decoded.isPartial);
    json.at("reachedLimit").get_to(decoded.reachedLimit);
    decoded.startedAt = dateFromReferenceJson(json.at("startedAt"));
    decoded.finishedAt = dateFromReferenceJson(json.at("finishedAt"));
    report = std::move(decoded);
}

} // namespace tamrel
