/*
 * Draws the logo that fits the current theme and scheme. The setters store a changed value,
 * schedule a repaint and notify QML; paint then picks the artwork afresh.
 */
#include "kit/BrandMarkPainter.h"

#include "kit/BrandArtwork.h"

#include <QPainter>

namespace tamrel {

BrandMarkPainter::BrandMarkPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void BrandMarkPainter::paint(QPainter* painter) {
    const QImage image = brandArtworkImage(resolveBrandArtwork(theme_, dark_));
    // Without any loadable artwork the item stays blank.
    if (image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

void BrandMarkPainter::setTheme(const QString& theme) {
    // Setting the same value again causes neither a repaint nor a signal.
    if (theme == theme_)
        return;
    theme_ = theme;
    update();
    emit artworkChanged();
}

void BrandMarkPainter::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    update();
    emit artworkChanged();
}

} // namespace tamrel

#include "moc_BrandMarkPainter.cpp"
