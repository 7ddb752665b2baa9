#pragma once

#include <QString>
#include <cstdint>

namespace tamrel {

// A size as people read it: decimal units chosen automatically, zero written as a word.
QString formatByteCount(std::int64_t bytes);

} // namespace tamrel
