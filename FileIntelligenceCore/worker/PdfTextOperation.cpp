#include "parsers/PdfText.h"
#include "worker/WorkerOperation.h"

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

const OperationRegistration pdfTextRegistration{"pdf-text", &pdfText};

} // namespace
} // namespace tamrel::worker
