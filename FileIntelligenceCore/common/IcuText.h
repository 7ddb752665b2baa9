#pragma once

#include <string>
#include <string_view>
#include <unicode/unistr.h>

// Conversions between UTF-8 and ICU's strings, for code that calls ICU directly.
namespace tamrel::icutext {

inline icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace tamrel::icutext
