/*
 * Converts a file operation to text and back, with the JSON form built on the same two functions.
 */
#include "actions/FileOperation.h"

#include "common/JsonFields.h"

namespace tamrel {

std::string_view rawValue(FileOperation operation) {
    switch (operation) {
    case FileOperation::trash:
        return "trash";
    case FileOperation::rename:
        return "rename";
    }
    // Reached only when the value is neither enumerator, for example after a cast from an integer.
    return "trash";
}

std::optional<FileOperation> fileOperationFromRawValue(std::string_view raw) {
    if (raw == "trash")
        return FileOperation::trash;
    if (raw == "rename")
        return FileOperation::rename;
    return std::nullopt;
}

void to_json(Json& json, FileOperation operation) {
    json = std::string(rawValue(operation));
}

void from_json(const Json& json, FileOperation& operation) {
    auto parsed = fileOperationFromRawValue(json_fields::text(json, "operation"));
    if (!parsed)
        throw Json::type_error::create(302, "operation must be \"trash\" or \"rename\"", &json);
    // Assigned only after the check, so a rejected text leaves the caller's value unchanged.
    operation = *parsed;
}

} // namespace tamrel
