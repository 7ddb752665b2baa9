/*
 * Turns the values of a file record into the texts the inspector shows, without keeping any state.
 * Missing values become fixed phrases. Text from outside is treated in two ways: an address keeps
 * its hidden characters in escaped form, while a passage of indexed text loses its control
 * characters and gets uniform line breaks.
 */
#include "views/FileDetailsTexts.h"

#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "views/FileViewTexts.h"

#include <QList>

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
    if (!sourceURL)
        return QString::fromUtf8(fileViewTexts::kNotAvailable);
    // Characters that are not drawn as themselves (line breaks, controls, bidi controls,
    // zero-width characters) are shown escaped, as an address writes them, so the line shows
    // every character the address holds and in its order.
    const QString address = QString::fromStdString(*sourceURL);
    QString shown;
    shown.reserve(address.size());
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair is tested
    // and copied whole.
    for (const char32_t c : address.toUcs4()) {
        if (!unicode::isHiddenCodePoint(c)) {
            shown.append(QString::fromUcs4(&c, 1));
            continue;
        }
        // Each UTF-8 byte becomes a percent sign and two hex digits: U+202E is the bytes E2 80 AE
        // and is shown as "%E2%80%AE". The cast to unsigned char keeps a byte above 7F from
        // turning into a huge number where char is signed.
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            shown.append(QStringLiteral("%%1")
                             .arg(static_cast<uint>(static_cast<unsigned char>(byte)), 2, 16,
                                  QLatin1Char('0'))
                             .toUpper());
    }
    return shown;
}

QString plainPassage(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        switch (c) {
        case u'\r':
            // A carriage return and the line feed after it are one break.
            if (at + 1 < text.size() && text[at + 1] == u'\n')
                ++at;
            [[fallthrough]];
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            shown.append(u'\n');
            break;
        case u'\t':
            shown.append(u'\t');
            break;
        default:
            // Drops what is left of the control ranges, below 0x20 and from 0x7F to 0x9F; the
            // breaks and the tab were handled above. Surrogate units lie far higher, so both
            // halves of a pair pass and stay together.
            if (c >= 0x20 && (c < 0x7F || c > 0x9F))
                shown.append(text[at]);
        }
    }
    return shown;
}

TextPreview textPreview(const std::string& content) {
    // The cut comes before the cleaning, so the limit counts stored characters and the shown text
    // may be shorter. It falls between whole characters, so the conversion from UTF-8 meets no
    // split one.
    const std::string_view prefix = unicode::graphemePrefix(content, kTextPreviewCharacters);
    return {plainPassage(QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size()))),
            prefix.size() < content.size()};
}

bool canReviewRename(const QString& newName, const QString& currentName) {
    return !newName.isEmpty() && newName != currentName;
}

} // namespace tamrel::fileDetailsTexts
