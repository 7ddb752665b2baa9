/*
 * Paints a rounded rectangle from back to front: shadow layers, then the fill, then the border, so
 * that later parts cover earlier ones. All of them derive from one rectangle, the item's bounds
 * less shadowMargin() on every side. The setters store a value and ask for a repaint; the geometry
 * is worked out anew in paint().
 */
#include "kit/KitShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tamrel {

namespace {

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    if (rect.width() <= 0 || rect.height() <= 0)
        return path;
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QBrush diagonal(const QRectF& rect, const QColor& start, const QColor& end) {
    if (!end.isValid() || end == start)
        return QBrush(start);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return QBrush(gradient);
}

} // namespace

KitShape::KitShape(QQuickItem* parent) : KitPaintedItem(parent) {
    setAntialiasing(true);
}

qreal KitShape::shadowMargin() const {
    if (shadowColor_.alpha() == 0)
        return 0;
    // The same margin on every side keeps the shape centred whichever way the shadow falls: radius
    // 12 with offset -4 gives 16.
    return std::ceil(shadowRadius_ + std::abs(shadowOffsetY_));
}

void KitShape::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal margin = shadowMargin();
    const QRectF shape = QRectF(0, 0, width(), height()).adjusted(margin, margin, -margin, -margin);
    if (shape.width() <= 0 || shape.height() <= 0)
        return;

    // A soft shadow without blurring: layers of the shape grown and shrunk around its edge,
    // each adding a little of the colour, fade out over the radius as a blur would.
    if (shadowColor_.alpha() > 0 && shadowRadius_ > 0) {
        const int layers = std::clamp(static_cast<int>(std::ceil(shadowRadius_)), 4, 16);
        QColor layer = shadowColor_;
        // Layers of this opacity add up to the shadow's own where all of them overlap: alpha 0.5
        // over 4 layers gives each about 0.16, since 0.84 to the fourth power is 0.5.
        layer.setAlphaF(1.0f - std::pow(1.0f - shadowColor_.alphaF(), 1.0f / layers));
        painter->setPen(Qt::NoPen);
        painter->setBrush(layer);
        for (int i = 0; i < layers; ++i) {
            // Radius 8 with 8 layers runs from 7 down to -7 in steps of 2.
            const qreal grow = shadowRadius_ * (1.0 - 2.0 * (i + 0.5) / layers);
            const QRectF rect =
                shape.translated(0, shadowOffsetY_).adjusted(-grow, -grow, grow, grow);
            painter->drawPath(roundedRect(rect, radius_ + grow));
        }
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(diagonal(shape, fill_, fillEnd_));
    painter->drawPath(roundedRect(shape, radius_));

    if (strokeWidth_ > 0 &&
        (stroke_.alpha() > 0 || (strokeEnd_.isValid() && strokeEnd_.alpha() > 0))) {
        // A pen straddles its path, so the path moves in by half the width: a border of 2 on
        // radius 12 follows an inset of 1 with radius 11.
        const qreal half = strokeWidth_ / 2;
        const QRectF inner = shape.adjusted(half, half, -half, -half);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(diagonal(shape, stroke_, strokeEnd_), strokeWidth_));
        painter->drawPath(roundedRect(inner, radius_ - half));
    }
}

} // namespace tamrel

#include "moc_KitShape.cpp"
