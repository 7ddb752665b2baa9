#include "parsers/VipsRuntime.h"

#include "platform/PhotoRaster.h"

#include <mutex>
// clang-format off
#include <vips/vips8>
#include <vips/vector.h> // needs the declarations of vips8 first
// clang-format on

namespace tamrel {

bool startVipsForUntrustedInput() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (VIPS_INIT("tamrel") != 0)
            return;
        vips_block_untrusted_set(TRUE);
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        vips_vector_set_enabled(FALSE);
        ready = true;
    });
    return ready;
}

bool isDecodableImageSize(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kPhotoMaxSide && height <= kPhotoMaxSide &&
           width * height <= kPhotoMaxPixels;
}

bool hasDecodableImageSize(int fd) {
    const vips::VImage header = vips::VImage::new_from_source(
        vips::VSource::new_from_descriptor(fd), "",
        vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    return isDecodableImageSize(header.width(), header.height());
}

} // namespace tamrel
