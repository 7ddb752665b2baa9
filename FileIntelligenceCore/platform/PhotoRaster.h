#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The longest side of the thumbnail a photo is compared on.
inline constexpr int kPhotoThumbnailMaxPixelSize = 768;

// Images larger than this are never decoded.
inline constexpr std::int64_t kPhotoMaxSide = 30'000;
inline constexpr std::int64_t kPhotoMaxPixels = 100'000'000;

// Side of the square colour raster the photo descriptor is computed from.
inline constexpr int kPhotoDescriptorSide = 64;

// What comparison needs of a decoded photo: the shape of its upright thumbnail and two small
// rasters taken from that thumbnail, each stretched to its fixed size whatever the aspect.
struct PhotoRaster {
    int width = 0;  // thumbnail width in pixels, orientation applied
    int height = 0; // thumbnail height in pixels
    // 9 by 8 grey pixels, row after row from the top, 9 bytes per row.
    std::array<std::uint8_t, 72> hashPixels{};
    // kPhotoDescriptorSide squared sRGB pixels, row after row, 3 bytes (R, G, B) per pixel.
    std::vector<std::uint8_t> descriptorPixels;

    bool operator==(const PhotoRaster&) const = default;
};

// The raster's compact form for the worker's answer, and back; nothing for malformed bytes.
std::string encodePhotoRaster(const PhotoRaster& raster);
std::optional<PhotoRaster> decodePhotoRaster(std::string_view bytes);

} // namespace tamrel
