#pragma once

#include "actions/FileSnapshot.h"
#include "common/JsonFwd.h"

#include <string>

namespace tamrel {

// A duplicate copy that must stay in place, unchanged, while its twins are moved.
struct RetainedFile {
    std::string path;
    FileSnapshot snapshot;

    bool operator==(const RetainedFile&) const = default;
};

// Keys "path", "snapshot".
void to_json(Json& json, const RetainedFile& file);
void from_json(const Json& json, RetainedFile& file);

} // namespace tamrel
