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

// Decodes an image held in memory with libvips, untrusted loaders blocked. The header's pixel
// size is checked first: nothing is decoded unless width and height are 1 to 30,000 and their
// product at most 100,000,000. Then a thumbnail of at most 768 pixels on its longer side (never
// enlarged, shrunk on load where the format allows, turned upright by its EXIF orientation,
// transparency flattened onto black) gives the two rasters. Nothing when the bytes are not a
// supported image, the size is out of bounds, or decoding fails. Meant to run inside the parser
// worker: it is the one place where photo bytes meet an image decoder.
std::optional<PhotoRaster> decodePhoto(std::span<const std::uint8_t> bytes);

// The raster's compact form for the worker's answer, and back; nothing for malformed bytes.
std::string encodePhotoRaster(const PhotoRaster& raster);
std::optional<PhotoRaster> decodePhotoRaster(std::string_view bytes);

} // namespace tamrel
