#pragma once

#include <QString>

namespace tamrel {

// The Home screen's greeting for an hour of the local day (0…23).
QString homeGreeting(int hour);

} // namespace tamrel
