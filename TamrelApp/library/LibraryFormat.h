#pragma once

#include "common/Date.h"

#include <QString>
#include <cstdint>

namespace tamrel {

// How the library screen writes sizes and dates.
namespace libraryformat {

// Decimal units chosen automatically, zero spelled out: "Zero KB", "532 bytes", "1.5 MB".
QString fileSize(std::int64_t bytes);

// Abbreviated month, day and year in the user's locale ("Jan 5, 2025").
QString shortDate(Date date);

} // namespace libraryformat
} // namespace tamrel
