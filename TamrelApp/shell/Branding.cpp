/*
 * Builds the qrc URL of the artwork for a theme and scheme; an empty path gives an empty URL.
 */
#include "shell/Branding.h"

#include "shell/BrandArtwork.h"

namespace tamrel {

QUrl Branding::markSource(const QString& theme, bool dark) const {
    const QString path = brandArtworkPath(resolveBrandArtwork(theme, dark));
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

} // namespace tamrel

#include "moc_Branding.cpp"
