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

// The first 6,000 characters as the user sees them (grapheme clusters), and whether more follow.
struct TextPreview {
    QString text;
    bool isCut = false;
};
TextPreview textPreview(const std::string& content);

// Whether the rename sheet may ask for a plan: any text but the empty one and the current name,
// compared exactly (a trailing space is a change; the planning step judges it).
bool canReviewRename(const QString& newName, const QString& currentName);

} // namespace tamrel::fileDetailsTexts
