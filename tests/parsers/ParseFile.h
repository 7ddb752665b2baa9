#pragma once

#include "common/UniqueFd.h"
#include "parsers/ImageText.h"
#include "parsers/PdfText.h"

#include <fcntl.h>
#include <string>

// The parsers read open descriptors, as the worker hands them over; tests name files by path.
namespace tamrel::test {

inline UniqueFd openForReading(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

inline PdfText readPdfTextAt(const std::string& path) {
    return readPdfText(openForReading(path).get());
}

inline ImageText recognizeImageTextAt(const std::string& path) {
    return recognizeImageText(openForReading(path).get());
}

} // namespace tamrel::test
