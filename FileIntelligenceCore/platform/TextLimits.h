#pragma once

#include <cstddef>

namespace tamrel {

// The most characters (grapheme clusters) of one file's text that the index keeps, whichever
// parser read it.
inline constexpr std::size_t kTextCharacterLimit = 200'000;

} // namespace tamrel
