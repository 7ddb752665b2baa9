/*
 * Paints a radial gradient into a texture smaller than the item, which is resized whenever the
 * item's geometry changes.
 */
#include "kit/KitGlow.h"

#include <QPainter>
#include <QRadialGradient>

namespace tamrel {

KitGlow::KitGlow(QQuickItem* parent) : KitPaintedItem(parent) {}

void KitGlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    KitPaintedItem::geometryChange(newGeometry, oldGeometry);
    const QSize full = newGeometry.size().toSize();
    // Rounds up, so a side of 101 gives 26 and a side of 1 still gives 1 rather than an empty
    // texture.
    setTextureSize(QSize((full.width() + kTextureReduction - 1) / kTextureReduction,
                         (full.height() + kTextureReduction - 1) / kTextureReduction));
}

void KitGlow::paint(QPainter* painter) {
    if (color_.alpha() == 0 || radius_ <= 0)
        return;
    const QPointF center(centerX_ * width(), centerY_ * height());
    QRadialGradient gradient(center, radius_);
    // The outer stop keeps the glow's own colour and drops only its alpha.
    QColor clear = color_;
    clear.setAlpha(0);
    gradient.setColorAt(0, color_);
    gradient.setColorAt(1, clear);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace tamrel

#include "moc_KitGlow.cpp"
