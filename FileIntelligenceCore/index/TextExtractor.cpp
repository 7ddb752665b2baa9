#include "index/TextExtractor.h"

#include "common/Cancelled.h"
#include "common/OpenedFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/ImageSignature.h"
#include "index/IntelligenceError.h"
#include "platform/ParserInput.h"
#include "platform/TextLimits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

namespace {

// Reads the whole file; large files are mapped rather than copied twice.
std::string readWholeFile(const std::string& path) {
    const OpenedFile file = openWithoutFollowing(path);
    if (!file.isRegular())
        throwSystemError(path, EINVAL);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(file.info.st_size, 0)));
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(file.fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throwErrno(path);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The size limit was tested on the size the scan saw; a file that grew since is read
        // only to the limit plus one byte, enough to reject nothing that fits.
        if (bytes.size() > static_cast<std::size_t>(kMaxTextFileSize))
            break;
    }
    return bytes;
}

ExtractedText cutToCharacterLimit(std::string text, const char* whole, const char* cut) {
    std::string_view prefix = unicode::graphemePrefix(text, kTextCharacterLimit);
    if (prefix.size() == text.size())
        return {std::move(text), whole};
    return {std::string(prefix), cut};
}

} // namespace

bool isTextFileName(const std::string& path) {
    static constexpr std::array<std::string_view, 28> extensions = {
        "txt",  "md",  "markdown", "csv", "tsv", "log",  "swift", "py", "js", "jsx",
        "ts",   "tsx", "rs",       "go",  "c",   "h",    "cpp",   "m",  "mm", "json",
        "yaml", "yml", "toml",     "sh",  "css", "html", "xml",   "sql"};
    static constexpr std::array<std::string_view, 4> names = {"README", "LICENSE", "Makefile",
                                                              "Dockerfile"};
    const std::string ext = unicode::lowercased(paths::extension(path));
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
        return true;
    const std::string name = paths::lastComponent(path);
    return std::find(names.begin(), names.end(), name) != names.end();
}

ExtractedText extractPlainText(const std::string& path, std::int64_t size) {
    if (!isTextFileName(path))
        return {{}, ContentStatus::formatPending};
    if (size > kMaxTextFileSize)
        return {{}, ContentStatus::textTooLarge};
    std::string bytes = readWholeFile(path);
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr || !unicode::isValidUtf8(bytes))
        return {{}, ContentStatus::notUtf8};
    return cutToCharacterLimit(std::move(bytes), ContentStatus::textIndexed,
                               ContentStatus::textTruncated);
}

TextExtractor::TextExtractor(ParserWorkerOptions options) : options_(std::move(options)) {}

ParserWorker& TextExtractor::worker() {
    if (!worker_)
        worker_ = std::make_unique<ParserWorker>(options_);
    return *worker_;
}

namespace {

// The most bytes of text the application reads from the worker: room for the character limit
// even in characters of many bytes each (the worker cuts to the limit before it answers).
constexpr std::uint32_t kMaxTextReplyBytes = kTextCharacterLimit * 32;

// The first bytes of an open file, read without moving its offset; nothing when they cannot be
// read (the worker then finds out for itself).
std::string headOf(int fd) {
    std::string head(kImageSignatureBytes, '\0');
    ssize_t got;
    do
        got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

// Text from the worker is checked like any other untrusted input before it reaches the index,
// and cut to the character limit here as well.
std::string checkedText(std::string text) {
    if (!unicode::isValidUtf8(text))
        throw ParserWorkerError("The file parser returned text that is not valid UTF-8.");
    const std::string_view prefix = unicode::graphemePrefix(text, kTextCharacterLimit);
    if (prefix.size() != text.size())
        text.resize(prefix.size());
    return text;
}

// The failure of a response no operation gives: its own sentence when it is an error (the reader
// bounded it and checked it is UTF-8), never a payload of another kind.
[[noreturn]] void failWith(const worker::Response& response) {
    if (response.status == worker::kStatusError)
        throw ParserWorkerError(response.payload);
    throw ParserWorkerError("The file parser gave an answer Tamrel does not know.");
}

} // namespace

ExtractedText TextExtractor::extract(const std::string& path, FileKind kind, std::int64_t size,
                                     std::stop_token stop,
                                     const std::optional<FileIdentity>& expected) {
    switch (kind) {
    case FileKind::image: {
        if (size > kMaxImageFileSize)
            return {{}, ContentStatus::imageTooLarge};
        UniqueFd file = openForParserWorker(path, expected);
        // Answered here, so no worker starts for a file it would only refuse; the file is
        // still looked at again on every scan.
        if (isImageTheWorkerNeverDecodes(headOf(file.get())))
            return {{}, ContentStatus::imageUnsupported};
        worker::Response response =
            worker().run({"image-text", path, {}}, stop, file.get(), kMaxTextReplyBytes);
        if (response.status == "text" && !response.payload.empty())
            return {checkedText(std::move(response.payload)), ContentStatus::ocrText};
        if (response.status == "text")
            return {{}, ContentStatus::ocrNoText};
        if (response.status == "unsupported")
            return {{}, ContentStatus::imageUnsupported};
        if (response.status == "too-large")
            return {{}, ContentStatus::imageTooManyPixels};
        if (response.status == "invalid")
            throw IntelligenceError::inaccessible("Invalid image");
        failWith(response);
    }
    case FileKind::pdf: {
        if (size > kMaxPdfFileSize)
            return {{}, ContentStatus::pdfTooLarge};
        throwIfCancelled(stop);
        UniqueFd file = openForParserWorker(path, expected);
        worker::Response response =
            worker().run({"pdf-text", path, {}}, stop, file.get(), kMaxTextReplyBytes);
        if (response.status == "complete")
            return {checkedText(std::move(response.payload)), ContentStatus::pdfIndexed};
        if (response.status == "partial")
            return {checkedText(std::move(response.payload)), ContentStatus::pdfPartial};
        if (response.status == "no-text")
            return {checkedText(std::move(response.payload)), ContentStatus::pdfNoText};
        if (response.status == "locked")
            return {{}, ContentStatus::pdfEncrypted};
        if (response.status == "invalid")
            throw IntelligenceError::inaccessible("Invalid PDF");
        failWith(response);
    }
    case FileKind::document:
    case FileKind::code:
        return extractPlainText(path, size);
    case FileKind::video:
    case FileKind::audio:
    case FileKind::archive:
    case FileKind::application:
    case FileKind::folder:
    case FileKind::other:
        break;
    }
    return {{}, ContentStatus::metadataOnly};
}

} // namespace tamrel
