#include "parsers/VipsRuntime.h"

#include "platform/PhotoRaster.h"

#include <gmodule.h>
#include <mutex>
// clang-format off
#include <vips/vips8>
#include <vips/vector.h> // needs the declarations of vips8 first
// clang-format on

namespace tamrel {

namespace {

// The parser worker starts libvips with its module folder out of reach (see worker/Sandbox.cpp):
// libvips would otherwise load every module there at start, among them ImageMagick's and
// OpenSlide's loaders, which the untrusted-input block refuses anyway, and its own PDF loader
// (PDFs go to poppler directly). Of those modules only the HEIF loader is wanted; loading it again
// where libvips already did changes nothing.
void loadHeifModule() {
#ifdef TAMREL_VIPS_MODULE_FOLDER
    if (!g_module_supported())
        return;
    GModule* module = g_module_open(TAMREL_VIPS_MODULE_FOLDER "/vips-heif.so", G_MODULE_BIND_LAZY);
    if (module != nullptr)
        g_module_make_resident(module);
#endif
}

} // namespace

bool startVipsForUntrustedInput() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        if (VIPS_INIT("tamrel") != 0)
            return;
        loadHeifModule();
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
