/*
 * Turns byte counts and timestamps into display text using the default locale for digits, decimal
 * point and month names.
 */
#include "library/LibraryFormat.h"

#include <QDateTime>
#include <QLocale>
#include <array>
#include <cmath>

namespace tamrel::libraryformat {

QString fileSize(std::int64_t bytes) {
    const QLocale locale;
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (std::llabs(bytes) < 1000)
        return locale.toString(static_cast<qlonglong>(bytes)) +
               (std::llabs(bytes) == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static constexpr std::array<const char*, 6> units = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    value /= 1000.0;
    // The limit sits at 999.95 because one decimal would round that up to 1000.0. For 999,960
    // bytes, 999.96 KB moves on to 0.99996 MB and reads "1 MB".
    while (std::fabs(value) >= 999.95 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, larger units with one decimal where it says something.
    const int decimals = unit == 0 || std::fabs(value) >= 100 ? 0 : 1;
    QString number = locale.toString(value, 'f', decimals);
    // Drops a decimal of zero together with the locale's decimal point: "2.0" becomes "2".
    if (decimals > 0 && number.endsWith(locale.decimalPoint() + QStringLiteral("0")))
        number.chop(1 + locale.decimalPoint().size());
    return number + u' ' + QString::fromLatin1(units[unit]);
}

QString shortDate(Date date) {
    // The date counts seconds since the Unix epoch. Rounding down keeps fractions before 1970 on
    // the earlier millisecond.
    const QDateTime time =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)));
    // The day is the one in the local time zone; the order of the parts is fixed by the pattern.
    return QLocale().toString(time.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace tamrel::libraryformat
