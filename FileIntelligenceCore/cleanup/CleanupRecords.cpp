// The cleanup engine's records and their JSON form, in one file so that the JSON library is
// compiled once for all of them.

#include "cleanup/CleanupActionEntry.h"
#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupContentSnapshot.h"
#include "cleanup/CleanupFileIdentity.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupPlannedItem.h"
#include "cleanup/CleanupReceipt.h"
#include "cleanup/CleanupReport.h"
#include "cleanup/CleanupScanError.h"
#include "common/Json.h"
#include "common/JsonFields.h"
#include "common/Paths.h"

namespace tamrel {

// CleanupActionEntry
void to_json(Json& json, const CleanupActionEntry& entry) {
    // Starting from an empty object drops whatever the target held. Snapshot and bookmark get a
    // key only when set, so absence survives the round trip.
    json = Json::object();
    json["originalPath"] = entry.originalPath;
    json["currentPath"] = entry.currentPath;
    json["size"] = entry.size;
    json["category"] = entry.category;
    if (entry.snapshot)
        json["snapshot"] = *entry.snapshot;
    // Base64 because a JSON string has to be valid UTF-8, which arbitrary bytes need not be.
    if (entry.bookmark)
        json["bookmark"] = base64Encode(*entry.bookmark);
    json["restored"] = entry.restored;
}

void from_json(const Json& json, CleanupActionEntry& entry) {
    using namespace json_fields;
    // Fields go straight into `entry`, so a throw partway leaves the earlier ones already
    // replaced; use the result only after a normal return.
    entry.originalPath = requiredText(json, "originalPath");
    entry.currentPath = requiredText(json, "currentPath");
    entry.size = requiredWholeNumber(json, "size");
    entry.category = required(json, "category").get<CleanupCategory>();
    // Each optional is cleared before its lookup, or a reused entry would keep its old value when
    // the key is absent.
    entry.snapshot.reset();
    if (const Json* snapshot = optional(json, "snapshot"))
        entry.snapshot = snapshot->get<CleanupContentSnapshot>();
    entry.bookmark.reset();
    if (const Json* bookmark = optional(json, "bookmark")) {
        // Bad text comes back as an empty optional, which alone would look like an entry without a
        // bookmark; the throw below keeps a damaged bookmark apart from an absent one.
        entry.bookmark = base64Decode(bookmark->get<std::string>());
        if (!entry.bookmark)
            throw Json::type_error::create(302, "bookmark must be Base64", bookmark);
    }
    entry.restored = requiredFlag(json, "restored");
}

// CleanupCandidate
CleanupCandidate CleanupCandidate::make(std::string path, std::optional<std::string> name,
                                        std::int64_t size, Date modifiedAt,
                                        CleanupCategory category, CleanupFileIdentity identity,
                                        std::optional<Date> lastUsedAt,
                                        std::optional<std::string> reviewOnlyReason) {
    CleanupCandidate candidate;
    // The name must be taken before `path` is moved from on the next line. Without a given name,
    // /home/u/Downloads/a.deb is named a.deb; a given name is kept even when empty.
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
    // The library reads a braced list of pairs that each start with a string as an object. The
    // optional fields follow separately, since such a list cannot leave out a key by condition.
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
    // Decoding into a fresh candidate means that a throw from any field leaves the caller's
    // candidate untouched, and that absent optional keys end up unset without a reset.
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

// CleanupCategory
namespace {

// The views point at string literals, so they can be returned without a copy and stay valid for
// the whole run. `raw` is the name stored in JSON: changing it makes existing records unreadable.
struct CategoryTexts {
    std::string_view raw;
    std::string_view title;
    std::string_view reason;
};

// Every text the user reads about a category lives here.
constexpr std::array<CategoryTexts, 6> kTexts{{
    {"largeFiles", "Large files", "At least 100 MB. Size does not mean unused."},
    {"oldDownloads", "Old Downloads", "In Downloads, last modified at least 90 days ago."},
    {"oldScreenshots", "Old screenshots", "Screenshot, last modified at least 30 days ago."},
    {"installers", "Installers", "DEB, RPM, DMG or PKG, last modified at least 30 days ago."},
    {"unusedApps", "Unused apps",
     "Not opened in 90 days, according to your computer. Check that you no longer need it."},
    {"cachesAndLogs", "Caches & logs",
     "User cache or log, last modified at least 7 days ago. Apps may rebuild caches; logs retain "
     "diagnostic history."},
}};

// The enumerator's number is the index, so the rows of kTexts must stand in the order of the
// CleanupCategory values, numbered 0 to 5. The access is unchecked: a new category needs its row
// in the same change, and a misplaced row would give a category another one's texts and JSON name.
const CategoryTexts& textsOf(CleanupCategory category) {
    return kTexts[static_cast<std::size_t>(category)];
}

} // namespace

std::string_view rawValue(CleanupCategory category) {
    return textsOf(category).raw;
}

// Compares exactly, case included: "installers" is found, "Installers" is not. The search covers
// kAllCleanupCategories, so a category left out of that list could be written but not read back.
std::optional<CleanupCategory> cleanupCategoryFromRawValue(std::string_view text) {
    for (CleanupCategory category : kAllCleanupCategories) {
        if (rawValue(category) == text)
            return category;
    }
    return std::nullopt;
}

std::string_view title(CleanupCategory category) {
    return textsOf(category).title;
}

std::string_view reason(CleanupCategory category) {
    return textsOf(category).reason;
}

void to_json(Json& json, CleanupCategory category) {
    // Stored by name; the library's default for an enum is its number, which would change meaning
    // if the enumerators were reordered.
    json = std::string(rawValue(category));
}

void from_json(const Json& json, CleanupCategory& category) {
    // get_ref throws when the value is not a string. An unknown name is an error too, with no
    // fallback category, so it fails the entry, item or candidate that holds it.
    const auto& text = json.get_ref<const std::string&>();
    auto parsed = cleanupCategoryFromRawValue(text);
    if (!parsed)
        throw Json::other_error::create(501, "unknown cleanup category \"" + text + "\"", &json);
    category = *parsed;
}

// CleanupContentSnapshot
void to_json(Json& json, const CleanupContentSnapshot& snapshot) {
    json = Json::object();
    json["identity"] = snapshot.identity;
    json["sha256"] = snapshot.sha256;
}

void from_json(const Json& json, CleanupContentSnapshot& snapshot) {
    snapshot.identity = json_fields::required(json, "identity").get<CleanupFileIdentity>();
    snapshot.sha256 = json_fields::requiredText(json, "sha256");
}

// CleanupFileIdentity
Date CleanupFileIdentity::modifiedAt() const {
    // Joins the two integers into fractional seconds since 1970: 1,700,000,000 s and 500,000,000
    // ns give 1700000000.5. At that size a double steps by about 0.24 microseconds, so an exact
    // comparison needs the integer fields.
    return static_cast<double>(modifiedSeconds) +
           static_cast<double>(modifiedNanoseconds) / 1'000'000'000.0;
}

// Size is the logical length, not the blocks in use. Change time is kept beside modification time
// because a program can set the latter back, while the kernel moves the former itself, also on a
// chmod or a new hard link.
CleanupFileIdentity CleanupFileIdentity::fromStat(const struct stat& info) {
    CleanupFileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

// Uses lstat so that a link in the last component is seen as a link and fails the regular-file
// test; links in parent folders are still followed. A relative path is refused, as its meaning
// would depend on the working directory.
CleanupFileIdentity CleanupFileIdentity::read(const std::string& path) {
    struct stat info {};
    // The order matters: the empty test protects front(), and `info` is examined only once lstat
    // has filled it. A missing file, a folder and a link all end in the same error.
    if (path.empty() || path.front() != '/' || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_size < 0)
        throw CleanupScanError::unsafeFile(path);
    return fromStat(info);
}

void to_json(Json& json, const CleanupFileIdentity& identity) {
    // Seconds and nanoseconds stay separate integers, so no precision is lost before a later
    // comparison.
    json = Json{
        {"device", identity.device},
        {"inode", identity.inode},
        {"size", identity.size},
        {"modifiedSeconds", identity.modifiedSeconds},
        {"modifiedNanoseconds", identity.modifiedNanoseconds},
        {"changedSeconds", identity.changedSeconds},
        {"changedNanoseconds", identity.changedNanoseconds},
    };
}

void from_json(const Json& json, CleanupFileIdentity& identity) {
    CleanupFileIdentity decoded;
    // Device and inode are unsigned 64-bit values; a signed read could not hold those above
    // 9,223,372,036,854,775,807. The other fields are signed, as times before 1970 have negative
    // seconds.
    decoded.device = json_fields::requiredWholeUnsigned(json, "device");
    decoded.inode = json_fields::requiredWholeUnsigned(json, "inode");
    decoded.size = json_fields::requiredWholeNumber(json, "size");
    decoded.modifiedSeconds = json_fields::requiredWholeNumber(json, "modifiedSeconds");
    decoded.modifiedNanoseconds = json_fields::requiredWholeNumber(json, "modifiedNanoseconds");
    decoded.changedSeconds = json_fields::requiredWholeNumber(json, "changedSeconds");
    decoded.changedNanoseconds = json_fields::requiredWholeNumber(json, "changedNanoseconds");
    identity = decoded;
}

// CleanupPlan
void to_json(Json& json, const CleanupPlan& plan) {
    json = Json::object();
    json["id"] = plan.id;
    json["title"] = plan.title;
    json["items"] = plan.items;
    json["createdAt"] = dateToReferenceJson(plan.createdAt);
    json["rootPath"] = plan.rootPath;
    json["explanation"] = plan.explanation;
    // Tests presence, not content: an empty list is written as [] and stays distinct from an
    // absent one.
    if (plan.rootPaths)
        json["rootPaths"] = *plan.rootPaths;
}

void from_json(const Json& json, CleanupPlan& plan) {
    using namespace json_fields;
    plan.id = requiredUuid(json, "id");
    plan.title = requiredText(json, "title");
    // One item that cannot be read throws out of the whole list, so a plan does not load with
    // items missing.
    plan.items = required(json, "items").get<std::vector<CleanupPlannedItem>>();
    plan.createdAt = requiredDate(json, "createdAt");
    plan.rootPath = requiredText(json, "rootPath");
    plan.explanation = requiredText(json, "explanation");
    plan.rootPaths.reset();
    if (const Json* roots = optional(json, "rootPaths"))
        plan.rootPaths = roots->get<std::vector<std::string>>();
}

// CleanupPlannedItem
void to_json(Json& json, const CleanupPlannedItem& item) {
    json = Json::object();
    json["sourcePath"] = item.sourcePath;
    json["name"] = item.name;
    json["size"] = item.size;
    json["category"] = item.category;
    json["snapshot"] = item.snapshot;
}

void from_json(const Json& json, CleanupPlannedItem& item) {
    using namespace json_fields;
    item.sourcePath = requiredText(json, "sourcePath");
    item.name = requiredText(json, "name");
    item.size = requiredWholeNumber(json, "size");
    item.category = required(json, "category").get<CleanupCategory>();
    // The snapshot is required here, while a CleanupActionEntry may lack one.
    item.snapshot = required(json, "snapshot").get<CleanupContentSnapshot>();
}

// CleanupReceipt
void to_json(Json& json, const CleanupReceipt& receipt) {
    json = Json::object();
    json["id"] = receipt.id;
    json["title"] = receipt.title;
    json["date"] = dateToReferenceJson(receipt.date);
    json["rootPath"] = receipt.rootPath;
    json["entries"] = receipt.entries;
    if (receipt.error)
        json["error"] = *receipt.error;
    json["undone"] = receipt.undone;
    if (receipt.rootPaths)
        json["rootPaths"] = *receipt.rootPaths;
    // The stop becomes a nested object whose four keys are written together, empty text and 0
    // included.
    if (receipt.stop)
        json["stop"] = Json{{"reason", receipt.stop->reason},
                            {"context", receipt.stop->context},
                            {"errorNumber", receipt.stop->errorNumber},
                            {"historyUnsaved", receipt.stop->historyUnsaved}};
}

void from_json(const Json& json, CleanupReceipt& receipt) {
    using namespace json_fields;
    receipt.id = requiredUuid(json, "id");
    receipt.title = requiredText(json, "title");
    receipt.date = requiredDate(json, "date");
    receipt.rootPath = requiredText(json, "rootPath");
    receipt.entries = required(json, "entries").get<std::vector<CleanupActionEntry>>();
    receipt.error.reset();
    if (const Json* error = optional(json, "error"))
        receipt.error = error->get<std::string>();
    receipt.undone = requiredFlag(json, "undone");
    receipt.rootPaths.reset();
    if (const Json* roots = optional(json, "rootPaths"))
        receipt.rootPaths = roots->get<std::vector<std::string>>();
    receipt.stop.reset();
    // A stop that is present must hold all four fields, or the whole receipt fails to load.
    if (const Json* stop = optional(json, "stop"))
        receipt.stop = CleanupStop{.reason = requiredText(*stop, "reason"),
                                   .context = requiredText(*stop, "context"),
                                   .errorNumber = required(*stop, "errorNumber").get<int>(),
                                   .historyUnsaved = requiredFlag(*stop, "historyUnsaved")};
}

// CleanupReport
void to_json(Json& json, const CleanupReport& report) {
    // The conversion descends through the candidates to their categories and identities, so a
    // change to those pairs changes the stored report as well.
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
    // Assigned only at the end, so the report is replaced whole or not at all, even when a late
    // field such as finishedAt fails.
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
