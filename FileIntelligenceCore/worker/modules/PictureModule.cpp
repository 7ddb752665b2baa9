// The worker's picture decoder: thumbnails of images and the rasters photos are compared by, with
// libvips alone.

#include "parsers/PhotoDecoder.h"
#include "parsers/ThumbnailDecoder.h"
#include "worker/WorkerModule.h"
#include "worker/modules/ThumbnailRequest.h"

#include <span>

namespace tamrel::worker {
namespace {

// "photo-raster": the comparison rasters of a photo whose bytes come in the parameter "bytes"
// (the caller has read and verified them, so exactly those bytes are decoded). Status "raster"
// (payload the encoded PhotoRaster) or "invalid" (not a usable image, or too large).
Response photoRaster(const Request& request, int) {
    auto found = request.parameters.find("bytes");
    if (found == request.parameters.end())
        return {"invalid", {}};
    const std::string& bytes = found->second;
    std::optional<PhotoRaster> raster =
        decodePhoto(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!raster)
        return {"invalid", {}};
    return {"raster", encodePhotoRaster(*raster)};
}

// "thumbnail" of an image: a picture of the file that fits a square of the parameter "pixels".
// Status "image" (payload the encoded ThumbnailPixels) or "invalid" (not drawable).
Response imageThumbnail(const Request& request, int file) {
    return thumbnailResponse(request, file, &decodeImageThumbnail);
}

const ModuleOperation pictureModuleOperations[] = {
    {"photo-raster", &photoRaster},
    {"thumbnail", &imageThumbnail},
};

} // namespace
} // namespace tamrel::worker

TAMREL_WORKER_MODULE(tamrel::worker::pictureModuleOperations)
