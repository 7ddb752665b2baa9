#include "platform/ThumbnailPixels.h"

namespace tamrel {
namespace {

void putInt(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

std::uint32_t getInt(std::string_view in, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
    return value;
}

} // namespace

std::string encodeThumbnailPixels(const ThumbnailPixels& pixels) {
    std::string out;
    out.reserve(8 + pixels.rgba.size());
    putInt(out, static_cast<std::uint32_t>(pixels.width));
    putInt(out, static_cast<std::uint32_t>(pixels.height));
    out.append(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size());
    return out;
}

std::optional<ThumbnailPixels> decodeThumbnailPixels(std::string_view bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    const std::uint32_t width = getInt(bytes, 0);
    const std::uint32_t height = getInt(bytes, 4);
    if (width < 1 || height < 1 || width > kThumbnailMaxPixels || height > kThumbnailMaxPixels)
        return std::nullopt;
    if (bytes.size() != 8 + std::size_t{width} * height * 4)
        return std::nullopt;
    ThumbnailPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.rgba.assign(bytes.begin() + 8, bytes.end());
    return pixels;
}

} // namespace tamrel
