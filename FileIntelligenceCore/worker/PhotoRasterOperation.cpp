#include "parsers/PhotoDecoder.h"
#include "worker/WorkerOperation.h"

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

const OperationRegistration photoRasterRegistration{"photo-raster", &photoRaster};

} // namespace
} // namespace tamrel::worker
