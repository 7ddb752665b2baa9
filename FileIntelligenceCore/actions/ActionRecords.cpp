// The records of reviewed file actions and their JSON form, in one file so that the JSON library is
// compiled once for all of them.

#include "actions/ActionEntry.h"
#include "actions/ActionPlan.h"
#include "actions/ActionReceipt.h"
#include "actions/FileOperation.h"
#include "actions/FileSnapshot.h"
#include "actions/PlannedFileAction.h"
#include "actions/RetainedFile.h"
#include "common/JsonFields.h"

#include <cmath>

namespace tamrel {

// ActionEntry
void to_json(Json& json, const ActionEntry& entry) {
    // Starting from a new object drops whatever the target held, so no stale "bookmark" key can
    // survive.
    json = Json::object();
    json["originalPath"] = entry.originalPath;
    json["currentPath"] = entry.currentPath;
    json["operation"] = entry.operation;
    json["snapshot"] = entry.snapshot;
    json["restored"] = entry.restored;
    if (entry.bookmark)
        json["bookmark"] = base64Encode(*entry.bookmark);
}

// Fields are assigned one after another, so an exception midway leaves `entry` partly filled.
// Callers that use get<ActionEntry>() do not see this, because the half-read value is discarded.
void from_json(const Json& json, ActionEntry& entry) {
    using namespace json_fields;
    requireObject(json, "entry");
    entry.originalPath = text(required(json, "originalPath"), "originalPath");
    entry.currentPath = text(required(json, "currentPath"), "currentPath");
    // Goes through the FileOperation reader further down, which throws on an unknown name. One
    // such name therefore fails the entry, and with it the receipt that holds it.
    entry.operation = required(json, "operation").get<FileOperation>();
    entry.snapshot = required(json, "snapshot").get<FileSnapshot>();
    entry.restored = flag(required(json, "restored"), "restored");
    entry.bookmark.reset();
    if (const Json* bookmark = optional(json, "bookmark"))
        entry.bookmark = data(*bookmark, "bookmark");
}

// ActionPlan
void to_json(Json& json, const ActionPlan& plan) {
    json = Json::object();
    json["id"] = plan.id;
    json["title"] = plan.title;
    json["items"] = plan.items;
    json["explanation"] = plan.explanation;
    // dateToReferenceJson here and date() in the reader are a pair; changing the form of one alone
    // would shift or break the dates of stored records.
    json["createdAt"] = dateToReferenceJson(plan.createdAt);
    json["retainedFiles"] = plan.retainedFiles;
}

void from_json(const Json& json, ActionPlan& plan) {
    using namespace json_fields;
    requireObject(json, "plan");
    plan.id = uuid(required(json, "id"), "id");
    plan.title = text(required(json, "title"), "title");
    // The vector is built completely before it is assigned: if one item fails to decode, the
    // exception leaves plan.items as it was.
    plan.items = requireArray(json, "items").get<std::vector<PlannedFileAction>>();
    plan.explanation = text(required(json, "explanation"), "explanation");
    plan.createdAt = date(required(json, "createdAt"), "createdAt");
    plan.retainedFiles = requireArray(json, "retainedFiles").get<std::vector<RetainedFile>>();
    // The reading has no JSON key, so it must not be carried over from what `plan` held before.
    plan.monotonicCreatedAt.reset();
}

// ActionReceipt
void to_json(Json& json, const ActionReceipt& receipt) {
    json = Json::object();
    json["id"] = receipt.id;
    json["title"] = receipt.title;
    json["date"] = dateToReferenceJson(receipt.date);
    json["entries"] = receipt.entries;
    json["undone"] = receipt.undone;
    // Absence is expressed by leaving the key out, so an empty error text stays distinct from no
    // error.
    if (receipt.error)
        json["error"] = *receipt.error;
}

void from_json(const Json& json, ActionReceipt& receipt) {
    using namespace json_fields;
    requireObject(json, "receipt");
    receipt.id = uuid(required(json, "id"), "id");
    receipt.title = text(required(json, "title"), "title");
    receipt.date = date(required(json, "date"), "date");
    receipt.entries = requireArray(json, "entries").get<std::vector<ActionEntry>>();
    receipt.undone = flag(required(json, "undone"), "undone");
    // Reset before the optional key is looked up, since a missing key assigns nothing.
    receipt.error.reset();
    if (const Json* error = optional(json, "error"))
        receipt.error = text(*error, "error");
}

// FileOperation
std::string_view rawValue(FileOperation operation) {
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when an operation is added.
    switch (operation) {
    case FileOperation::trash:
        return "trash";
    case FileOperation::rename:
        return "rename";
    }
    // Reached only by a value that is neither enumerator, such as one made by a cast.
    return "trash";
}

// The inverse of rawValue, matched exactly: "Trash" with a capital gives nothing. A new operation
// has to be added to both functions, or records written with it cannot be read back.
std::optional<FileOperation> fileOperationFromRawValue(std::string_view raw) {
    if (raw == "trash")
        return FileOperation::trash;
    if (raw == "rename")
        return FileOperation::rename;
    return std::nullopt;
}

// Stores the name and not the enumerator's number, so reordering the enum leaves existing records
// readable.
void to_json(Json& json, FileOperation operation) {
    json = std::string(rawValue(operation));
}

// The result is parsed into a local first, so `operation` keeps its value when the text is not
// recognised.
void from_json(const Json& json, FileOperation& operation) {
    auto parsed = fileOperationFromRawValue(json_fields::text(json, "operation"));
    if (!parsed)
        throw Json::type_error::create(302, "operation must be \"trash\" or \"rename\"", &json);
    operation = *parsed;
}

// FileSnapshot
bool FileSnapshot::operator==(const FileSnapshot& other) const {
    // All fields must match exactly except the modification date, which may differ by less than
    // one microsecond: dates 0.0000004 seconds apart are equal, dates 0.000002 apart are not.
    // Equality is therefore not transitive: with dates 0, 0.0000006 and 0.0000012 each neighbour
    // matches, but the first and last do not. Do not build a hash or an ordering on it. The
    // defaulted comparison of ActionEntry uses this operator for its snapshot.
    return size == other.size && inode == other.inode && device == other.device &&
           digest == other.digest && std::fabs(modified - other.modified) < 0.000001;
}

void to_json(Json& json, const FileSnapshot& snapshot) {
    json = Json::object();
    json["size"] = snapshot.size;
    json["modified"] = dateToReferenceJson(snapshot.modified);
    json["inode"] = snapshot.inode;
    json["device"] = snapshot.device;
    json["digest"] = snapshot.digest;
}

// Every key is required, because a snapshot identifies a file only as a whole; a record lacking
// one of them cannot be compared.
void from_json(const Json& json, FileSnapshot& snapshot) {
    using namespace json_fields;
    requireObject(json, "snapshot");
    snapshot.size = unsignedInteger(required(json, "size"), "size");
    snapshot.modified = date(required(json, "modified"), "modified");
    snapshot.inode = unsignedInteger(required(json, "inode"), "inode");
    snapshot.device = unsignedInteger(required(json, "device"), "device");
    snapshot.digest = text(required(json, "digest"), "digest");
}

// PlannedFileAction
void to_json(Json& json, const PlannedFileAction& action) {
    json = Json::object();
    json["sourcePath"] = action.sourcePath;
    // Written only when present, so the reader can tell an action without a destination from one
    // whose destination is an empty string.
    if (action.destinationPath)
        json["destinationPath"] = *action.destinationPath;
    json["operation"] = action.operation;
    json["snapshot"] = action.snapshot;
}

// Decoding does not relate the destination to the operation: a rename item without
// "destinationPath" is still read, and code that carries it out has to check for one.
void from_json(const Json& json, PlannedFileAction& action) {
    using namespace json_fields;
    requireObject(json, "item");
    action.sourcePath = text(required(json, "sourcePath"), "sourcePath");
    // Dropped first, or a reused action could keep the destination of the one it held before.
    action.destinationPath.reset();
    if (const Json* destination = optional(json, "destinationPath"))
        action.destinationPath = text(*destination, "destinationPath");
    action.operation = required(json, "operation").get<FileOperation>();
    action.snapshot = required(json, "snapshot").get<FileSnapshot>();
}

// RetainedFile
void to_json(Json& json, const RetainedFile& file) {
    json = Json::object();
    json["path"] = file.path;
    // Written by the same converter as the snapshots of entries and planned actions, so a change
    // to the snapshot's keys affects plans and receipts alike.
    json["snapshot"] = file.snapshot;
}

void from_json(const Json& json, RetainedFile& file) {
    using namespace json_fields;
    requireObject(json, "retained file");
    file.path = text(required(json, "path"), "path");
    file.snapshot = required(json, "snapshot").get<FileSnapshot>();
}

} // namespace tamrel
