// The worker's PDF reader: text and first-page thumbnails, with poppler alone.

#include "parsers/PdfText.h"
#include "parsers/ThumbnailDecoder.h"
#include "worker/WorkerModule.h"
#include "worker/modules/ThumbnailRequest.h"

namespace tamrel::worker {
namespace {

// "pdf-text": the text of a PDF. Status "complete", "partial", "no-text", "locked" or "invalid";
// payload the gathered text.
Response pdfText(const Request&, int file) {
    PdfText result = readPdfText(file);
    switch (result.outcome) {
    case PdfText::Outcome::complete:
        return {"complete", std::move(result.text)};
    case PdfText::Outcome::partial:
        return {"partial", std::move(result.text)};
    case PdfText::Outcome::noText:
        return {"no-text", std::move(result.text)};
    case PdfText::Outcome::locked:
        return {"locked", {}};
    case PdfText::Outcome::invalid:
        break;
    }
    return {"invalid", {}};
}

// "thumbnail" of a PDF: its first page fitting a square of the parameter "pixels". Status "image"
// (payload the encoded ThumbnailPixels) or "invalid" (not drawable).
Response pdfThumbnail(const Request& request, int file) {
    return thumbnailResponse(request, file, &decodePdfThumbnail);
}

const ModuleOperation pdfModuleOperations[] = {
    {"pdf-text", &pdfText},
    {"thumbnail", &pdfThumbnail},
};

} // namespace
} // namespace tamrel::worker

TAMREL_WORKER_MODULE(tamrel::worker::pdfModuleOperations)
