#pragma once

#include "platform/ThumbnailPixels.h"

#include <optional>

namespace tamrel {

// A picture of the image open at `fd` that fits a square of `side` pixels (1 … 640), drawn with
// libvips (untrusted loaders blocked): the header's pixel size is checked before anything is
// decoded, the image is shrunk on load where the format allows and turned upright by its EXIF
// orientation. Nothing when the file is not a drawable image. Runs inside the parser worker.
std::optional<ThumbnailPixels> decodeImageThumbnail(int fd, int side);

// The first page of the PDF open at `fd`, on white, scaled so its longer side is `side` pixels,
// drawn with poppler. Nothing when the file is not a PDF it can draw. Runs inside the parser
// worker.
std::optional<ThumbnailPixels> decodePdfThumbnail(int fd, int side);

} // namespace tamrel
