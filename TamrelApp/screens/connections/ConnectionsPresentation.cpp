#include "screens/connections/ConnectionsPresentation.h"

#include "common/IcuText.h"
#include "kit/DisplayFormat.h"

#include <algorithm>
#include <unicode/normalizer2.h>

namespace tamrel {

namespace {

bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-folded and composed, so "É", "é" and "e" with a combining accent read the same.
std::string foldedText(std::string_view text) {
    icu::UnicodeString unicode = icutext::fromUtf8(text);
    unicode.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(unicode, status);
        if (U_SUCCESS(status))
            return icutext::toUtf8(composed);
    }
    return icutext::toUtf8(unicode);
}

} // namespace

std::string_view connectionFolderOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string projectLinkReason(std::string_view projectName) {
    return "Both linked to \u201C" + std::string(projectName) + "\u201D by you";
}

ChoiceFilter::ChoiceFilter(const QString& typed) {
    const std::string trimmed = typed.trimmed().toStdString();
    ascii_ = isAsciiText(trimmed);
    if (ascii_) {
        folded_.resize(trimmed.size());
        std::transform(trimmed.begin(), trimmed.end(), folded_.begin(), lowerAscii);
    } else {
        folded_ = foldedText(trimmed);
    }
}

bool ChoiceFilter::matches(std::string_view text) const {
    if (folded_.empty())
        return true;
    if (ascii_ && isAsciiText(text)) {
        const auto found = std::search(text.begin(), text.end(), folded_.begin(), folded_.end(),
                                       [](char a, char b) { return lowerAscii(a) == b; });
        return found != text.end();
    }
    return foldedText(text).find(folded_) != std::string::npos;
}

QString choiceLimitNote(std::int64_t matchingChoiceCount) {
    if (matchingChoiceCount <= static_cast<std::int64_t>(ConnectionsPresentation::kMaximumChoices))
        return {};
    return QStringLiteral("Showing the first 100 of ") +
           DisplayFormat::integer(matchingChoiceCount) +
           QStringLiteral(" matches. Search a name or full path to find another file.");
}

QString visibleLinksText(std::int64_t count) {
    return DisplayFormat::countOf(count, QStringLiteral("visible link"),
                                  QStringLiteral("visible links"));
}

} // namespace tamrel
