#pragma once

#include "platform/PhotoRaster.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tamrel {

// Decodes an image held in memory with libvips, untrusted loaders blocked. The header's pixel
// size is checked first: nothing is decoded unless width and height are 1 to 30,000 and their
// product at most 100,000,000. Then a thumbnail of at most 768 pixels on its longer side (never
// enlarged, shrunk on load where the format allows, turned upright by its EXIF orientation,
// transparency flattened onto black) gives the two rasters. Nothing when the bytes are not a
// supported image, the size is out of bounds, or decoding fails. Meant to run inside the parser
// worker: it is the one place where photo bytes meet an image decoder.
std::optional<PhotoRaster> decodePhoto(std::span<const std::uint8_t> bytes);

} // namespace tamrel
