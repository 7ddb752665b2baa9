#pragma once

// The JSON value type by name only: enough to declare a record's codec. Code that reads or writes
// JSON includes common/Json.h, which brings the whole library.
#include <nlohmann/json_fwd.hpp>

namespace tamrel {

using Json = nlohmann::json;

} // namespace tamrel
