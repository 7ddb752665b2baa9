/*
 * Formats a size in the default locale with one decimal; negative counts read "Zero KB" as zero
 * does.
 */
#include "library/HomeFormatting.h"

#include <QLocale>

namespace tamrel {

QString formatByteCount(std::int64_t bytes) {
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace tamrel
