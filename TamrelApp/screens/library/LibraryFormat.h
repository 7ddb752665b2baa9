#pragma once

#include "common/Date.h"

#include <QString>

namespace tamrel {

// How the library screen writes dates.
namespace libraryformat {

// Abbreviated month, day and year in the user's locale ("Jan 5, 2025").
QString shortDate(Date date);

} // namespace libraryformat
} // namespace tamrel
