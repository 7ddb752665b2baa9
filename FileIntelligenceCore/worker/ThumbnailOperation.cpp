#include "common/Paths.h"
#include "common/Unicode.h"
#include "platform/PhotoDecoder.h"
#include "platform/ThumbnailPixels.h"
#include "platform/VipsRuntime.h"
#include "worker/WorkerOperation.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <vips/vips8>

namespace tamrel::worker {
namespace {

void ignorePopplerMessage(const std::string&, void*) {}

std::optional<ThumbnailPixels> renderImage(const std::string& path, int side) {
    if (!startVipsForUntrustedInput())
        return std::nullopt;
    try {
        // The header alone first: nothing is decoded before the size is known to be acceptable.
        vips::VImage header = vips::VImage::new_from_file(
            path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        const std::int64_t width = header.width();
        const std::int64_t height = header.height();
        if (width < 1 || height < 1 || width > kPhotoMaxSide || height > kPhotoMaxSide ||
            width * height > kPhotoMaxPixels)
            return std::nullopt;
        // Shrinks on load where the format allows, and turns the picture upright by its EXIF
        // orientation.
        vips::VImage image = vips::VImage::thumbnail(path.c_str(), side,
                                                     vips::VImage::option()
                                                         ->set("height", side)
                                                         ->set("size", VIPS_SIZE_DOWN)
                                                         ->set("fail_on", VIPS_FAIL_ON_ERROR));
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() == 3)
            image = image.bandjoin_const({255});
        if (image.bands() > 4)
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        if (image.bands() != 4 || image.width() < 1 || image.height() < 1 || image.width() > side ||
            image.height() > side)
            return std::nullopt;
        std::size_t size = 0;
        void* memory = image.write_to_memory(&size);
        ThumbnailPixels pixels;
        pixels.width = image.width();
        pixels.height = image.height();
        pixels.rgba.assign(static_cast<std::uint8_t*>(memory),
                           static_cast<std::uint8_t*>(memory) + size);
        g_free(memory);
        if (pixels.rgba.size() != pixels.bytesPerRow() * static_cast<std::size_t>(pixels.height))
            return std::nullopt;
        return pixels;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

// The first page, scaled so its longer side is `side` pixels, on white.
std::optional<ThumbnailPixels> renderPdf(const std::string& path, int side) {
    poppler::set_debug_error_function(&ignorePopplerMessage, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document || document->is_locked() || document->pages() < 1)
        return std::nullopt;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        return std::nullopt;
    const poppler::rectf box = page->page_rect();
    const double longer = std::max(box.width(), box.height());
    if (!(longer > 0))
        return std::nullopt;
    const double dpi = std::min(72.0 * side / longer, 4000.0);

    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xffffffff);
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
    if (!rendered.is_valid() || rendered.format() != poppler::image::format_argb32)
        return std::nullopt;

    ThumbnailPixels pixels;
    pixels.width = std::min(rendered.width(), side);
    pixels.height = std::min(rendered.height(), side);
    if (pixels.width < 1 || pixels.height < 1)
        return std::nullopt;
    pixels.rgba.resize(pixels.bytesPerRow() * static_cast<std::size_t>(pixels.height));
    const char* data = rendered.const_data();
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + y * rendered.bytes_per_row());
        std::uint8_t* out = pixels.rgba.data() + y * pixels.bytesPerRow();
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t argb = row[x]; // opaque: the page is drawn on white paper
            out[4 * x + 0] = static_cast<std::uint8_t>(argb >> 16);
            out[4 * x + 1] = static_cast<std::uint8_t>(argb >> 8);
            out[4 * x + 2] = static_cast<std::uint8_t>(argb);
            out[4 * x + 3] = 255;
        }
    }
    return pixels;
}

// "thumbnail": a picture of the file at `path` that fits a square of the parameter "pixels"
// (1 … 640) on a side: images through libvips, PDFs by their first page through poppler.
// Status "image" (payload the encoded ThumbnailPixels) or "invalid" (not drawable).
Response thumbnail(const Request& request) {
    auto found = request.parameters.find("pixels");
    int side = 0;
    if (found == request.parameters.end() ||
        std::from_chars(found->second.data(), found->second.data() + found->second.size(), side)
                .ec != std::errc{} ||
        side < 1 || side > kThumbnailMaxPixels)
        return {"invalid", {}};
    const bool pdf = unicode::lowercased(paths::extension(request.path)) == "pdf";
    std::optional<ThumbnailPixels> pixels =
        pdf ? renderPdf(request.path, side) : renderImage(request.path, side);
    if (!pixels)
        return {"invalid", {}};
    return {"image", encodeThumbnailPixels(*pixels)};
}

const OperationRegistration registration{"thumbnail", &thumbnail};

} // namespace
} // namespace tamrel::worker
