#include "views/FileDetailsTexts.h"

#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "views/FileViewTexts.h"

namespace tamrel::fileDetailsTexts {

QString kindLabel(FileKind kind) {
    const QString raw = QString::fromUtf8(rawValue(kind).data(), rawValue(kind).size());
    if (raw.isEmpty())
        return raw;
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

QString downloadedFrom(const std::optional<std::string>& sourceURL) {
    if (auto origin = DownloadOrigin::from(sourceURL))
        return QString::fromStdString(origin->name);
    return QString::fromUtf8(fileViewTexts::kNotSavedWithFile);
}

QString sourceAddress(const std::optional<std::string>& sourceURL) {
    if (sourceURL)
        return QString::fromStdString(*sourceURL);
    return QString::fromUtf8(fileViewTexts::kNotAvailable);
}

TextPreview textPreview(const std::string& content) {
    const std::string_view prefix = unicode::graphemePrefix(content, kTextPreviewCharacters);
    return {QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())),
            prefix.size() < content.size()};
}

bool canReviewRename(const QString& newName, const QString& currentName) {
    return !newName.isEmpty() && newName != currentName;
}

} // namespace tamrel::fileDetailsTexts
