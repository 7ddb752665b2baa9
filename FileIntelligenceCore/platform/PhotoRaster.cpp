#include "platform/PhotoRaster.h"

#include <cstring>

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

std::string encodePhotoRaster(const PhotoRaster& raster) {
    std::string out;
    putInt(out, static_cast<std::uint32_t>(raster.width));
    putInt(out, static_cast<std::uint32_t>(raster.height));
    out.append(reinterpret_cast<const char*>(raster.hashPixels.data()), raster.hashPixels.size());
    out.append(reinterpret_cast<const char*>(raster.descriptorPixels.data()),
               raster.descriptorPixels.size());
    return out;
}

std::optional<PhotoRaster> decodePhotoRaster(std::string_view bytes) {
    constexpr std::size_t kDescriptorBytes =
        std::size_t{kPhotoDescriptorSide} * kPhotoDescriptorSide * 3;
    if (bytes.size() != 8 + 72 + kDescriptorBytes)
        return std::nullopt;
    PhotoRaster raster;
    std::uint32_t width = getInt(bytes, 0);
    std::uint32_t height = getInt(bytes, 4);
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
