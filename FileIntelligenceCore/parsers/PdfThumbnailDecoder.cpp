// The PDF half of the thumbnails, apart from the images' half so that drawing a PDF's page needs
// poppler alone.

#include "parsers/DescriptorBytes.h"
#include "parsers/PdfText.h"
#include "parsers/ThumbnailDecoder.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace tamrel {

namespace {

void ignoreThumbnailPopplerMessage(const std::string&, void*) {}

} // namespace

// Draws the first page so that its longer side comes to about `side` pixels, then repacks
// poppler's pixels as RGBA bytes. Each failure on the way gives an empty result.
std::optional<ThumbnailPixels> decodePdfThumbnail(int fd, int side) {
    poppler::set_debug_error_function(&ignoreThumbnailPopplerMessage, nullptr);
    std::optional<std::vector<char>> bytes = readDescriptorBytes(fd, kPdfReadLimit);
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    // The document borrows the bytes; it goes before they do.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
    if (!document || document->is_locked() || document->pages() < 1)
        return std::nullopt;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        return std::nullopt;
    const poppler::rectf box = page->page_rect();
    const double longer = std::max(box.width(), box.height());
    // Written as a negation so that a NaN size is turned away too; past this point the division is
    // sound.
    if (!(longer > 0))
        return std::nullopt;
    // PDF sizes are in points, 72 to the inch. A 612 by 792 page with a `side` of 256 gives 72 *
    // 256 / 792, about 23.3 dpi, so roughly 198 by 256 pixels. The cap only matters for tiny
    // pages, here those under about 4.6 points.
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
    // A bitmap that comes out larger than `side` loses its extra columns and rows here, so the
    // result never exceeds the square.
    pixels.width = std::min(rendered.width(), side);
    pixels.height = std::min(rendered.height(), side);
    if (pixels.width < 1 || pixels.height < 1)
        return std::nullopt;
    pixels.rgba.resize(pixels.bytesPerRow() * static_cast<std::size_t>(pixels.height));
    const char* data = rendered.const_data();
    for (int y = 0; y < pixels.height; ++y) {
        // Rows are found by poppler's own stride, which need not equal four times the width kept.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + y * rendered.bytes_per_row());
        std::uint8_t* out = pixels.rgba.data() + y * pixels.bytesPerRow();
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t argb = row[x]; // opaque: the page is drawn on white paper
            // Shifting the whole 32-bit value works in either byte order: 0xFF336699 is written as
            // 33, 66, 99, FF.
            out[4 * x + 0] = static_cast<std::uint8_t>(argb >> 16);
            out[4 * x + 1] = static_cast<std::uint8_t>(argb >> 8);
            out[4 * x + 2] = static_cast<std::uint8_t>(argb);
            out[4 * x + 3] = 255;
        }
    }
    return pixels;
}

} // namespace tamrel
