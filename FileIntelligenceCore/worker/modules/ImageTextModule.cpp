// The worker's text recognition: libvips decodes the picture, Tesseract reads it.

#include "parsers/ImageText.h"
#include "worker/WorkerModule.h"

namespace tamrel::worker {
namespace {

// "image-text": text recognised in an image. Status "text" (payload the recognised lines),
// "invalid" (the image could not be decoded), "unsupported" (a kind of picture Tamrel does not
// read) or "too-large" (more pixels than may be decoded).
Response imageText(const Request&, int file) {
    ImageText result = recognizeImageText(file);
    if (!result.supported)
        return {"unsupported", {}};
    if (result.tooLarge)
        return {"too-large", {}};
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
