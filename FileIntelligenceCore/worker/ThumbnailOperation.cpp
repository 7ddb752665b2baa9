#include "common/Paths.h"
#include "common/Unicode.h"
#include "parsers/ThumbnailDecoder.h"
#include "worker/WorkerOperation.h"

#include <charconv>

namespace tamrel::worker {
namespace {

// "thumbnail": a picture of the file that came with the request that fits a square of the
// parameter "pixels" (1 … 640) on a side: images through libvips, PDFs by their first page
// through poppler. The request's path only tells which of the two it is. Status "image" (payload
// the encoded ThumbnailPixels) or "invalid" (not drawable).
Response thumbnail(const Request& request, int file) {
    auto found = request.parameters.find("pixels");
    if (file < 0 || found == request.parameters.end())
        return {"invalid", {}};
    const std::string& text = found->second;
    int side = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    if (error != std::errc{} || end != text.data() + text.size() || side < 1 ||
        side > kThumbnailMaxPixels)
        return {"invalid", {}};
    const bool pdf = unicode::lowercased(paths::extension(request.path)) == "pdf";
    std::optional<ThumbnailPixels> pixels =
        pdf ? decodePdfThumbnail(file, side) : decodeImageThumbnail(file, side);
    if (!pixels)
        return {"invalid", {}};
    return {"image", encodeThumbnailPixels(*pixels)};
}

const OperationRegistration thumbnailRegistration{"thumbnail", &thumbnail};

} // namespace
} // namespace tamrel::worker
