/*
 * Turns a photo's bytes into two small pixel sets of fixed size, one grey and one in colour, along
 * with the size of the thumbnail they came from. The header is checked first, then one reduced
 * thumbnail is decoded into memory, and both sets are stretched from that copy. Errors libvips
 * throws on the way end here as an empty result.
 */
#include "parsers/PhotoDecoder.h"

#include "parsers/VipsRuntime.h"

#include <cstring>
#include <memory>
#include <vips/vips8>

namespace tamrel {
namespace {

// Stretches `image` to exactly `width` by `height` pixels.
vips::VImage stretched(const vips::VImage& image, int width, int height) {
    // The two scales are independent, so proportions are not kept: 400 by 300 to 9 by 8 uses
    // 0.0225 across and about 0.0267 down. Without `vscale` the horizontal scale would apply to
    // both.
    vips::VImage result = image.resize(
        static_cast<double>(width) / image.width(),
        vips::VImage::option()->set("vscale", static_cast<double>(height) / image.height()));
    // Rounding in the resize can miss the target by a pixel; this crops the excess or repeats the
    // edge pixels to fill the gap.
    if (result.width() != width || result.height() != height)
        result = result.embed(0, 0, width, height,
                              vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return result;
}

std::vector<std::uint8_t> pixels(const vips::VImage& image) {
    std::size_t size = 0;
    // libvips allocates this buffer and leaves it to the caller, hence the copy and `g_free`.
    void* memory = image.write_to_memory(&size);
    std::vector<std::uint8_t> result(static_cast<std::uint8_t*>(memory),
                                     static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return result;
}

} // namespace

std::optional<PhotoRaster> decodePhoto(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !startVipsForUntrustedInput())
        return std::nullopt;
    try {
        // The header alone: no pixel is decoded before the size is known to be acceptable.
        vips::VImage header = vips::VImage::new_from_buffer(
            bytes.data(), bytes.size(), "",
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (!isDecodableImageSize(header.width(), header.height()))
            return std::nullopt;

        // The blob borrows the caller's bytes; it is released before they are.
        std::unique_ptr<VipsBlob, void (*)(VipsBlob*)> blob(
            vips_blob_new(nullptr, bytes.data(), bytes.size()),
            [](VipsBlob* b) { vips_area_unref(VIPS_AREA(b)); });
        vips::VImage thumbnail =
            vips::VImage::thumbnail_buffer(blob.get(), kPhotoThumbnailMaxPixelSize,
                                           vips::VImage::option()
                                               ->set("height", kPhotoThumbnailMaxPixelSize)
                                               ->set("size", VIPS_SIZE_DOWN)
                                               ->set("fail_on", VIPS_FAIL_ON_ERROR));
        // Transparent areas become black, and the alpha band goes before the colour conversion and
        // band checks below.
        if (thumbnail.has_alpha())
            thumbnail = thumbnail.flatten(
                vips::VImage::option()->set("background", std::vector<double>{0}));
        thumbnail = thumbnail.colourspace(VIPS_INTERPRETATION_sRGB);
        if (thumbnail.bands() > 3)
            thumbnail = thumbnail.extract_band(0, vips::VImage::option()->set("n", 3));
        if (thumbnail.format() != VIPS_FORMAT_UCHAR)
            thumbnail = thumbnail.cast(VIPS_FORMAT_UCHAR);
        // Decode once, here, so a broken file fails inside this try and later steps reuse it.
        thumbnail = thumbnail.copy_memory();
        if (thumbnail.bands() != 3 || thumbnail.width() < 1 || thumbnail.height() < 1)
            return std::nullopt;

        PhotoRaster raster;
        raster.width = thumbnail.width();
        raster.height = thumbnail.height();
        vips::VImage grey = thumbnail.colourspace(VIPS_INTERPRETATION_B_W);
        if (grey.bands() > 1)
            grey = grey.extract_band(0);
        // One grey byte per pixel, so 9 by 8 gives 72 bytes.
        std::vector<std::uint8_t> hash = pixels(stretched(grey, 9, 8).cast(VIPS_FORMAT_UCHAR));
        std::vector<std::uint8_t> descriptor =
            pixels(stretched(thumbnail, kPhotoDescriptorSide, kPhotoDescriptorSide)
                       .cast(VIPS_FORMAT_UCHAR));
        // Both sizes are checked before the copy, so `memcpy` fills `hashPixels` exactly and
        // cannot run past either buffer.
        if (hash.size() != raster.hashPixels.size() ||
            descriptor.size() != std::size_t{kPhotoDescriptorSide} * kPhotoDescriptorSide * 3)
            return std::nullopt;
        std::memcpy(raster.hashPixels.data(), hash.data(), hash.size());
        raster.descriptorPixels = std::move(descriptor);
        return raster;
    } catch (const vips::VError&) {
        // libvips gathers its messages in a buffer shared by the process; left alone, this one
        // would turn up in a later error.
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace tamrel
