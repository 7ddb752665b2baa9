/*
 * Converts thumbnails to and from a flat form: little-endian width and height, then the RGBA
 * bytes. Decoding proves the length matches the sides before it copies.
 */
#include "platform/ThumbnailPixels.h"

#include "common/LittleEndian.h"

namespace tamrel {

std::string encodeThumbnailPixels(const ThumbnailPixels& pixels) {
    std::string out;
    out.reserve(8 + pixels.rgba.size());
    appendUint32LittleEndian(out, static_cast<std::uint32_t>(pixels.width));
    appendUint32LittleEndian(out, static_cast<std::uint32_t>(pixels.height));
    out.append(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size());
    return out;
}

std::optional<ThumbnailPixels> decodeThumbnailPixels(std::string_view bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    const std::uint32_t width = readUint32LittleEndian(bytes, 0);
    const std::uint32_t height = readUint32LittleEndian(bytes, 4);
    // Bounding the sides first keeps the product below small: at most 640 × 640 × 4 = 1638400.
    if (width < 1 || height < 1 || width > kThumbnailMaxPixels || height > kThumbnailMaxPixels)
        return std::nullopt;
    // A 2 by 3 thumbnail must be exactly 8 + 24 = 32 bytes.
    if (bytes.size() != 8 + std::size_t{width} * height * 4)
        return std::nullopt;
    ThumbnailPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.rgba.assign(bytes.begin() + 8, bytes.end());
    return pixels;
}

} // namespace tamrel
