/*
 * Draws the image behind an open descriptor as RGBA, eight bits a channel, no larger than the
 * requested square. libvips is started first, then the header's size is checked, and only then is
 * the picture thumbnailed, brought to four bands and copied out. A refused size, an unexpected
 * shape or a libvips exception comes back as nothing.
 */
#include "parsers/ThumbnailDecoder.h"

#include "parsers/VipsRuntime.h"

#include <algorithm>
#include <memory>
#include <vips/vips8>

namespace tamrel {

std::optional<ThumbnailPixels> decodeImageThumbnail(int fd, int side) {
    if (fd < 0 || !startVipsForUntrustedInput())
        return std::nullopt;
    try {
        if (!hasDecodableImageSize(fd))
            return std::nullopt;
        // Shrinks on load where the format allows, and turns the picture upright by its EXIF
        // orientation.
        vips::VImage image =
            vips::VImage::thumbnail_source(vips::VSource::new_from_descriptor(fd), side,
                                           vips::VImage::option()
                                               ->set("height", side)
                                               ->set("size", VIPS_SIZE_DOWN)
                                               ->set("fail_on", VIPS_FAIL_ON_ERROR));
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        // An opaque sRGB picture has three bands; a fourth of 255 makes it fully opaque RGBA.
        if (image.bands() == 3)
            image = image.bandjoin_const({255});
        if (image.bands() > 4)
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        if (image.bands() != 4 || image.width() < 1 || image.height() < 1 || image.width() > side ||
            image.height() > side)
            return std::nullopt;
        std::size_t size = 0;
        // The buffer belongs to the caller and comes from GLib's allocator, so g_free releases it,
        // also when the copy below throws.
        std::unique_ptr<void, decltype(&g_free)> memory(image.write_to_memory(&size), &g_free);
        ThumbnailPixels pixels;
        pixels.width = image.width();
        pixels.height = image.height();
        const auto* begin = static_cast<const std::uint8_t*>(memory.get());
        pixels.rgba.assign(begin, begin + size);
        if (pixels.rgba.size() != pixels.bytesPerRow() * static_cast<std::size_t>(pixels.height))
            return std::nullopt;
        return pixels;
    } catch (const vips::VError&) {
        // The libvips error text piles up in a buffer that outlives this call, so it is emptied
        // here.
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace tamrel
