/*
 * Holds the vault screen's rules as free functions that keep no state: when a password may be
 * submitted, and how totals, item details and identifiers are worded.
 */
#include "screens/vault/VaultRules.h"

#include "common/IcuText.h"
#include "common/Unicode.h"
#include "kit/DisplayFormat.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

namespace tamrel {

namespace {
constexpr std::size_t kVaultMinimumPasswordCharacters = 12;
} // namespace

bool vaultPasswordSubmittable(bool creating, bool busy, const QString& password,
                              const QString& confirmation, bool acknowledged) {
    if (busy)
        return false;
    // Unlocking skips the length, confirmation and acknowledgement rules; only an empty password
    // is held back.
    if (!creating)
        return !password.isEmpty();
    if (!acknowledged)
        return false;
    // Graphemes are counted, so an "e" followed by a combining accent is one character towards the
    // minimum, not two.
    if (unicode::graphemeCount(password.toStdString()) < kVaultMinimumPasswordCharacters)
        return false;
    // Both sides are composed first, so an accented letter entered as one code point matches the
    // same letter entered as a base and an accent.
    return password.normalized(QString::NormalizationForm_C) ==
           confirmation.normalized(QString::NormalizationForm_C);
}

QString vaultSummaryText(std::int64_t count, std::int64_t bytes, const QLocale& locale) {
    return QStringLiteral("%1 %2 · %3")
        .arg(DisplayFormat::integer(count, locale),
             count == 1 ? QStringLiteral("file") : QStringLiteral("files"),
             DisplayFormat::byteCount(bytes, locale));
}

QString vaultItemDetail(const VaultItem& item, const QLocale& locale, const QByteArray& timeZone) {
    const QString name = locale.name();
    const icu::Locale icuLocale(name == QLatin1String("C") ? "en_US_POSIX"
                                                           : name.toUtf8().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale));
    QString day;
    // Without a formatter the day stays empty and the line still shows the size.
    if (format) {
        // The formatter takes ownership of the new zone; with an empty name it keeps ICU's default
        // zone.
        if (!timeZone.isEmpty())
            format->adoptTimeZone(
                icu::TimeZone::createTimeZone(icutext::fromUtf8(timeZone.toStdString())));
        icu::UnicodeString text;
        // UDate counts milliseconds, so a time of 1.5 seconds becomes 1500.
        format->format(static_cast<UDate>(item.importedAt * 1000.0), text);
        day = QString::fromStdString(icutext::toUtf8(text));
    }
    return QStringLiteral("%1 · Added %2").arg(DisplayFormat::byteCount(item.size, locale), day);
}

QString vaultExportIdentifier(const std::string& id) {
    return QStringLiteral("vault-export-") + QString::fromStdString(id).toUpper();
}

} // namespace tamrel
