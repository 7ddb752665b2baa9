/*
 * Recognises screenshots by file name, with a loose test and a strict one. The loose test looks
 * for any word of a shared list in the name of an image, and the same list is turned into an SQL
 * condition for use in queries. The strict test wants a name stem that starts like those of
 * screenshot tools, with a date, and runs its regular expression only after a cheap look at the
 * first letters.
 */
#include "index/ScreenshotRule.h"

#include "common/Unicode.h"

#include <algorithm>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tamrel {

namespace {

// Compiled once, on the first call, and null if that fails. The date must be followed by a
// separator or the end, so "Screenshot 2024-05-01 at 10" matches and "Screenshot 2024-05-012" does
// not.
const icu::RegexPattern* toolNamePattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8("^(?:(?:Screenshot|Screen Shot)[ _-]\\d{4}-\\d{2}-\\d{2}"
                                         "|Screenshot from \\d{4}-\\d{2}-\\d{2}"
                                         "|Screenshot_\\d{8}_\\d{6})(?:[ _-]|$)"),
            UREGEX_CASE_INSENSITIVE, parseError, status));
        return U_SUCCESS(status) ? std::move(compiled) : nullptr;
    }();
    return pattern.get();
}

} // namespace

bool nameMentionsScreenshot(std::string_view name) {
    const std::string lower = unicode::lowercased(name);
    return std::any_of(
        kScreenshotNameWords.begin(), kScreenshotNameWords.end(),
        [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool isScreenshot(FileKind kind, std::string_view name) {
    return kind == FileKind::image && nameMentionsScreenshot(name);
}

// Tests the name only; the file kind is left to the query. The words go into the SQL unescaped, so
// the list must hold no quotes, and its words must be in lower case to match.
const std::string& screenshotNameCondition() {
    static const std::string condition = [] {
        std::string text = "(";
        for (std::string_view word : kScreenshotNameWords) {
            if (text.size() > 1)
                text += " OR ";
            text += "lower(name) LIKE '%";
            text += word;
            text += "%'";
        }
        return text + ")";
    }();
    return condition;
}

bool isToolScreenshotName(std::string_view stem) {
    // Every such name begins with "screen" in some letter case: a name whose first letters
    // already differ is turned away without the pattern. A letter outside ASCII may fold to one
    // of these, so from the first such byte on the pattern decides.
    constexpr std::string_view kScreen = "screen";
    for (std::size_t i = 0; i < kScreen.size(); ++i) {
        if (i == stem.size())
            return false;
        if (static_cast<unsigned char>(stem[i]) >= 0x80)
            break;
        if (unicode::asciiLower(stem[i]) != kScreen[i])
            return false;
    }
    const icu::RegexPattern* pattern = toolNamePattern();
    if (!pattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string without copying it, so the string has to outlive the
    // matcher.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(stem.data(), static_cast<int32_t>(stem.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

} // namespace tamrel
