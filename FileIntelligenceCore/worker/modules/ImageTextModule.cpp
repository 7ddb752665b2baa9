// The worker's text recognition: libvips decodes the picture, Tesseract reads it.

#include "parsers/ImageText.h"
#include "worker/WorkerModule.h"

namespace tamrel::worker {
namespace {

// "image-text": text recognised in an image. Status "text" (payload the recognised lines) or
// "invalid" (the image could not be decoded) or "unsupported" (a kind of picture Tamrel does not
// read).
Response imageText(const Request&, int file) {
    ImageText result = recognizeImageText(file);
    if (!result.supported)
        return {"unsupported", {}};
    if (!result.decoded)
        return {"invalid", {}};
    return {"text", std::move(result.text)};
}

const ModuleOperation imageTextModuleOperations[] = {
    {"image-text", &imageText},
};

} // namespace
} // namespace tamrel::worker

TAMREL_WORKER_MODULE(tamrel::worker::imageTextModuleOperations)
