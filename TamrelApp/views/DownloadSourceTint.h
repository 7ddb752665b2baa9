#pragma once

#include <optional>
#include <string_view>

namespace tamrel {

// Which of the theme's six decorative colours tints the badge of download source `id`: the sum of
// the id's UTF-8 bytes modulo 6, so a source keeps its colour across screens and launches. None
// for the pseudo-sources "all" and "unknown", which take the theme's accent colour.
std::optional<int> downloadSourceDecorativeIndex(std::string_view id);

} // namespace tamrel
