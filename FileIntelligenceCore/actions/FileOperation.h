#pragma once

#include "common/JsonFwd.h"

#include <optional>
#include <string_view>

namespace tamrel {

// What a planned or executed change does to a file.
enum class FileOperation { trash, rename };

// "trash" or "rename".
std::string_view rawValue(FileOperation operation);

// Exactly "trash" or "rename"; any other text yields nothing.
std::optional<FileOperation> fileOperationFromRawValue(std::string_view raw);

// JSON form: the text value. Reading any other text throws Json::exception.
void to_json(Json& json, FileOperation operation);
void from_json(const Json& json, FileOperation& operation);

} // namespace tamrel
