/*
 * Writes seconds since the epoch as a short local date.
 */
#include "screens/library/LibraryFormat.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tamrel::libraryformat {

QString shortDate(Date date) {
    // Flooring keeps times before 1970 from rounding up: -0.0005 s becomes -1 ms, not 0.
    const QDateTime time =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)));
    return QLocale().toString(time.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace tamrel::libraryformat
