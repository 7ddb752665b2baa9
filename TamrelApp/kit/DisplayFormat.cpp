/*
 * Turns byte counts, integers and dates into text for a given locale. Numbers are formatted
 * through a copy of the locale with digit grouping switched on, while the date functions differ
 * only in the ICU styles they pass to one shared helper. The `bytes` and `count` methods first
 * round their double into the int64 range, then call the static functions with the default locale.
 * Nothing is kept between calls.
 */
#include "kit/DisplayFormat.h"

#include "common/IcuText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

namespace tamrel {

namespace {

struct ByteUnit {
    const char* name;
    int decimals;
};

// Each unit is 1000 times the one before it: `byteCount` divides by 1000 for every step along this
// table, so the order matters.
constexpr std::array<ByteUnit, 6> kUnits = {{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

// Qt's C locale leaves out group separators by default, so that option is cleared on a copy; the
// caller's other number options stay.
QLocale groupingLocale(const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped;
}

// `value` with at most `decimals` fraction digits, trailing zeros dropped.
QString decimalText(double value, int decimals, const QLocale& locale) {
    QString text = locale.toString(value, 'f', decimals);
    if (decimals == 0)
        return text;
    const QString point = locale.decimalPoint();
    const qsizetype pointAt = text.lastIndexOf(point);
    // Without a decimal point there is no fraction, and stripping zeros would turn "100" into "1".
    if (pointAt < 0)
        return text;
    const QString zero = locale.zeroDigit();
    // Zeros go first and a bare point last: "2.50" becomes "2.5", while "2.00" becomes "2." and
    // then "2".
    while (text.endsWith(zero))
        text.chop(zero.size());
    if (text.endsWith(point))
        text.chop(point.size());
    return text;
}

std::int64_t clampedToInt64(double value) {
    // NaN would pass through the clamp unchanged, and llround has no defined result for it.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18; // within int64, so the conversion is defined
    return static_cast<std::int64_t>(std::llround(std::clamp(value, -limit, limit)));
}

// The date in `dateStyle` and the time in `timeStyle` (kNone for none), in `locale`.
QString formattedDate(double seconds, icu::DateFormat::EStyle dateStyle,
                      icu::DateFormat::EStyle timeStyle, const QLocale& locale,
                      const QByteArray& timeZone) {
    const QString name = locale.name();
    const icu::Locale icuLocale(name == QLatin1String("C") ? "en_US_POSIX"
                                                           : name.toUtf8().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icuLocale));
    if (!format)
        return {};
    // The formatter takes ownership of the new zone; for an empty name it keeps ICU's default
    // zone.
    if (!timeZone.isEmpty())
        format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icutext::fromUtf8(timeZone.toStdString())));
    icu::UnicodeString text;
    // A UDate counts milliseconds since 1970 UTC, hence the factor.
    format->format(static_cast<UDate>(seconds * 1000.0), text);
    return QString::fromStdString(icutext::toUtf8(text));
}

} // namespace

QString DisplayFormat::byteCount(std::int64_t bytes, const QLocale& locale) {
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QLocale grouped = groupingLocale(locale);
    // The magnitude as an unsigned value, so the most negative count has one too.
    const std::uint64_t magnitude =
        bytes < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(bytes) : std::uint64_t(bytes);
    // The sign is put in front of the finished magnitude, so negative counts pick units and round
    // just as positive ones do.
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    if (magnitude < 1000) {
        const QString number = grouped.toString(static_cast<qulonglong>(magnitude));
        return sign + number +
               (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    double value = static_cast<double>(magnitude) / 1000.0;
    std::size_t unit = 0;
    // Rounding comes before the choice of unit: 999,950 bytes is 999.95 KB, which rounds to 1000,
    // so the loop moves on to 0.99995 MB and gives "1 MB" instead of "1,000 KB". The unrounded
    // value is what gets divided, so rounding does not add up across units. The size test keeps
    // the index inside the table.
    for (;;) {
        const double scale = std::pow(10.0, kUnits[unit].decimals);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || unit + 1 == kUnits.size()) {
            value = rounded;
            break;
        }
        value /= 1000.0;
        ++unit;
    }
    return sign + decimalText(value, kUnits[unit].decimals, grouped) + QLatin1Char(' ') +
           QLatin1String(kUnits[unit].name);
}

QString DisplayFormat::integer(std::int64_t value, const QLocale& locale) {
    return groupingLocale(locale).toString(static_cast<qlonglong>(value));
}

QString DisplayFormat::dateTime(double seconds, const QLocale& locale, const QByteArray& timeZone) {
    return formattedDate(seconds, icu::DateFormat::kMedium, icu::DateFormat::kShort, locale,
                         timeZone);
}

QString DisplayFormat::shortTime(double seconds, const QLocale& locale,
                                 const QByteArray& timeZone) {
    return formattedDate(seconds, icu::DateFormat::kNone, icu::DateFormat::kShort, locale,
                         timeZone);
}

QString DisplayFormat::abbreviatedDate(double seconds, const QLocale& locale,
                                       const QByteArray& timeZone) {
    return formattedDate(seconds, icu::DateFormat::kMedium, icu::DateFormat::kNone, locale,
                         timeZone);
}

QString DisplayFormat::countOf(std::int64_t count, const QString& one, const QString& many,
                               const QLocale& locale) {
    return integer(count, locale) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString DisplayFormat::bytes(double value) const {
    return byteCount(clampedToInt64(value));
}

QString DisplayFormat::count(double value) const {
    return integer(clampedToInt64(value));
}

QString DisplayFormat::date(double seconds) const {
    return dateTime(seconds);
}

} // namespace tamrel

#include "moc_DisplayFormat.cpp"
