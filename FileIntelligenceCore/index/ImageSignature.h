#pragma once

#include <string_view>

namespace tamrel {

// Whether the first bytes of an image file mark a format the parser worker never decodes: its
// image library refuses BMP, icon, X bitmap and pixmap, DjVu and SVG files from untrusted input,
// so such a file is answered as an invalid image without starting a worker. Anything else,
// including bytes no format claims, still goes to the worker, which decides.
bool isImageTheWorkerNeverDecodes(std::string_view head);

// How many leading bytes the test above reads.
inline constexpr std::size_t kImageSignatureBytes = 256;

} // namespace tamrel
