/*
 * Passes the id on and turns an absent index into -1 for QML.
 */
#include "views/SourceBadgeTint.h"

#include "views/DownloadSourceTint.h"

namespace tamrel {

int SourceBadgeTint::decorativeIndex(const QString& id) {
    return downloadSourceDecorativeIndex(id.toStdString()).value_or(-1);
}

} // namespace tamrel

#include "moc_SourceBadgeTint.cpp"
