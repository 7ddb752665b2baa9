#pragma once

#include "index/FileKind.h"

#include <QString>
#include <optional>
#include <string>

namespace tamrel::fileDetailsTexts {

inline constexpr std::size_t kTextPreviewCharacters = 6000;

// The kind's raw name with only its first letter in upper case: image → "Image", pdf → "Pdf".
QString kindLabel(FileKind kind);

// The service or host the file was downloaded from, or "Not saved with this file".
QString downloadedFrom(const std::optional<std::string>& sourceURL);

// The address as recorded, on one line with its hidden characters escaped ("%E2%80%AE"), or
// "Not available".
QString sourceAddress(const std::optional<std::string>& sourceURL);

// Indexed text as a view shows it: plain text without control characters. The breaks a PDF's text
// carries (a form feed between pages, a vertical tab) and the other ways of breaking a line
// (carriage returns, NEL, the Unicode line and paragraph separators) become line breaks, as a text
// file's own; tabs stay; any other control character is left out, so it never reaches the screen
// or a screen reader.
QString plainPassage(QStringView text);

// The first 6,000 characters as the user sees them (grapheme clusters), as plain text, and
// whether more follow.
struct TextPreview {
    QString text;
    bool isCut = false;
};
TextPreview textPreview(const std::string& content);

// Whether the rename sheet may ask for a plan: any text but the empty one and the current name,
// compared exactly (a trailing space is a change; the planning step judges it).
bool canReviewRename(const QString& newName, const QString& currentName);

} // namespace tamrel::fileDetailsTexts
