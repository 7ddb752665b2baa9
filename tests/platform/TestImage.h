#pragma once

#include <string>
#include <vips/vips8>

// Renders words as black print on a white image for text-recognition tests.
namespace tamrel::test {

inline void initVipsForTests() {
    static bool started = [] { return VIPS_INIT("tamrel-tests") == 0; }();
    (void)started;
}

// Writes a PNG (or JPEG, by the extension of `path`) showing `text`. `orientation` is stored as
// the EXIF orientation tag: with 6 the pixels are stored turned a quarter to the left, so a
// viewer that honours the tag shows the words upright.
inline void writeTextImage(const std::string& path, const std::string& text, int orientation = 1) {
    initVipsForTests();
    vips::VImage mask = vips::VImage::text(
        text.c_str(), vips::VImage::option()->set("font", "DejaVu Sans 28")->set("dpi", 150));
    vips::VImage page = (255 - mask)
                            .embed(40, 40, mask.width() + 80, mask.height() + 80,
                                   vips::VImage::option()->set("extend", "white"));
    page = page.cast(VIPS_FORMAT_UCHAR);
    if (orientation == 6) {
        page = page.rot270();
        page.set("orientation", 6);
    }
    page.write_to_file(path.c_str());
}

} // namespace tamrel::test
