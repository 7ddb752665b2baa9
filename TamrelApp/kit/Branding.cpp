/*
 * Gives QML the logo's URL, turning ":/Tamrel/…" into "qrc:/Tamrel/…", or an empty URL without
 * artwork.
 */
#include "kit/Branding.h"

#include "kit/BrandArtwork.h"

namespace tamrel {

QUrl Branding::markSource(const QString& theme, bool dark) const {
    const QString path = brandArtworkPath(resolveBrandArtwork(theme, dark));
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

} // namespace tamrel

#include "moc_Branding.cpp"
