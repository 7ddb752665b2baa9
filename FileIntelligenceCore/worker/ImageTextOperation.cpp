#include "parsers/ImageText.h"
#include "worker/WorkerOperation.h"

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

const OperationRegistration imageTextRegistration{"image-text", &imageText};

} // namespace
} // namespace tamrel::worker
