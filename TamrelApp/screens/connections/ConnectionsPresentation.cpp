/*
 * Finds the folder of a path, words the connection notes and reasons, and runs the finder filter.
 * A ChoiceFilter folds the typed text once when built, then makeConnections asks it about each
 * file's name and path. The filter keeps no state between matches.
 */
#include "screens/connections/ConnectionsPresentation.h"

#include "common/Unicode.h"
#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel {

namespace {

bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

} // namespace

// Trailing slashes go first, so "/a/b/" and "/a/b" both give "/a", "/a" gives "/" and a bare "a"
// gives ".". The result can point into the caller's path, which must outlive it.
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
        std::transform(trimmed.begin(), trimmed.end(), folded_.begin(), unicode::asciiLower);
    } else {
        folded_ = unicode::caseFolded(trimmed);
    }
}

bool ChoiceFilter::matches(std::string_view text) const {
    if (folded_.empty())
        return true;
    // Two ASCII texts are compared in place, without building a folded copy. Other text is folded
    // in full, even for an ASCII filter.
    if (ascii_ && isAsciiText(text)) {
        const auto found = std::search(text.begin(), text.end(), folded_.begin(), folded_.end(),
                                       [](char a, char b) { return unicode::asciiLower(a) == b; });
        return found != text.end();
    }
    return unicode::caseFolded(text).find(folded_) != std::string::npos;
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
