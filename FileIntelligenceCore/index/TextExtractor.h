#pragma once

#include "index/FileKind.h"
#include "platform/ParserInput.h"
#include "platform/ParserWorker.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <sys/types.h>

namespace tamrel {

// The sentences that say what the indexer did with a file's contents. The dash is an em dash with
// a space on each side. All of them live here so they can be found in one place.
namespace ContentStatus {
inline constexpr const char* metadataOnly = "Metadata only";
inline constexpr const char* formatPending = "Metadata only \u2014 format extraction pending";
inline constexpr const char* textTooLarge = "Metadata only \u2014 text exceeds 2 MiB limit";
inline constexpr const char* notUtf8 = "Metadata only \u2014 non-UTF-8 or binary text";
inline constexpr const char* textIndexed = "Text indexed";
inline constexpr const char* textTruncated = "Text indexed \u2014 truncated at 200,000 characters";
inline constexpr const char* pdfTooLarge = "Metadata only \u2014 PDF exceeds 50 MiB limit";
inline constexpr const char* pdfEncrypted = "Metadata only \u2014 encrypted PDF";
inline constexpr const char* pdfNoText =
    "PDF has no extractable text \u2014 scanned PDF OCR pending";
inline constexpr const char* pdfPartial =
    "PDF text indexed \u2014 partial (100-page / 200,000-character limit)";
inline constexpr const char* pdfIndexed = "PDF text indexed";
inline constexpr const char* imageTooLarge = "Metadata only \u2014 image exceeds 30 MiB limit";
inline constexpr const char* imageUnsupported =
    "Metadata only \u2014 Tamrel does not read this kind of picture";
inline constexpr const char* imageTooManyPixels =
    "Metadata only \u2014 image too large to read (over 30,000 pixels a side or 100 million "
    "pixels)";
inline constexpr const char* ocrNoText = "OCR completed \u2014 no text recognized";
inline constexpr const char* ocrText = "Tesseract OCR \u2014 verify against original";
// The scan's own sentences.
inline constexpr const char* unavailable = "Unavailable locally \u2014 content not read";
inline constexpr const char* sourceDisabled = "Metadata only \u2014 source content disabled";
inline constexpr const char* extractionFailedPrefix = "Extraction failed: ";
} // namespace ContentStatus

// Byte limits, tested against the size the caller passes.
inline constexpr std::int64_t kMaxTextFileSize = 2'097'152;
inline constexpr std::int64_t kMaxPdfFileSize = 52'428'800;
inline constexpr std::int64_t kMaxImageFileSize = 31'457'280;

// The searchable text of one file and the sentence that says how it was obtained.
struct ExtractedText {
    std::string content;
    std::string status;

    bool operator==(const ExtractedText&) const = default;
};

// True when the name marks a plain-text file: one of 28 extensions (any case) or one of the names
// README, LICENSE, Makefile, Dockerfile (exact).
bool isTextFileName(const std::string& path);

// Reads a plain-text file within the limits: at most 2 MiB (by `size`), strict UTF-8 without NUL,
// at most 200,000 characters kept. A read error throws std::system_error.
ExtractedText extractPlainText(const std::string& path, std::int64_t size);

// Produces a file's searchable text by its kind. Plain text is read here; PDFs and images are
// parsed by the parser worker process, one file at a time (not thread-safe: one extractor per
// thread): this process opens the file without following a link or blocking, checks that it is a
// regular file (and, given `expected`, the one the walk saw) and hands the worker the open
// descriptor, never the path. Throws std::system_error (open or read), IntelligenceError::
// inaccessible("Invalid PDF" or "Invalid image"), ParserWorkerError (not a regular file, replaced
// since the walk, or the worker crashed, overran its time or failed) and Cancelled.
class TextExtractor {
public:
    explicit TextExtractor(ParserWorkerOptions options = {});

    ExtractedText extract(const std::string& path, FileKind kind, std::int64_t size,
                          std::stop_token stop = {},
                          const std::optional<FileIdentity>& expected = std::nullopt);

    // The worker, started on first use (for tests).
    ParserWorker& worker();

private:
    ParserWorkerOptions options_;
    std::unique_ptr<ParserWorker> worker_;
};

} // namespace tamrel
