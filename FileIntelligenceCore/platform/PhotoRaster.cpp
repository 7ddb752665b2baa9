/*
 * Packs a PhotoRaster into one flat byte string and rebuilds it: width and height as little-endian
 * 32-bit numbers, the grey pixels, then the colour pixels, with nothing marking the boundaries.
 * Both functions must therefore agree on order and sizes.
 */
#include "platform/PhotoRaster.h"

#include "common/LittleEndian.h"

#include <cstring>

namespace tamrel {

std::string encodePhotoRaster(const PhotoRaster& raster) {
    std::string out;
    appendUint32LittleEndian(out, static_cast<std::uint32_t>(raster.width));
    appendUint32LittleEndian(out, static_cast<std::uint32_t>(raster.height));
    out.append(reinterpret_cast<const char*>(raster.hashPixels.data()), raster.hashPixels.size());
    out.append(reinterpret_cast<const char*>(raster.descriptorPixels.data()),
               raster.descriptorPixels.size());
    return out;
}

std::optional<PhotoRaster> decodePhotoRaster(std::string_view bytes) {
    constexpr std::size_t kDescriptorBytes =
        std::size_t{kPhotoDescriptorSide} * kPhotoDescriptorSide * 3;
    // Only 8 + 72 + 64 × 64 × 3 = 12368 bytes pass, which keeps the fixed offsets below inside the
    // input.
    if (bytes.size() != 8 + 72 + kDescriptorBytes)
        return std::nullopt;
    PhotoRaster raster;
    std::uint32_t width = readUint32LittleEndian(bytes, 0);
    std::uint32_t height = readUint32LittleEndian(bytes, 4);
    // Tested while still unsigned, so a huge value cannot turn negative in the casts to int.
    if (width < 1 || height < 1 || width > kPhotoThumbnailMaxPixelSize ||
        height > kPhotoThumbnailMaxPixelSize)
        return std::nullopt;
    raster.width = static_cast<int>(width);
    raster.height = static_cast<int>(height);
    std::memcpy(raster.hashPixels.data(), bytes.data() + 8, 72);
    raster.descriptorPixels.assign(bytes.begin() + 80, bytes.end());
    return raster;
}

} // namespace tamrel
