#include "kit/KitGlow.h"

#include <QPainter>
#include <QRadialGradient>

namespace tamrel {

KitGlow::KitGlow(QQuickItem* parent) : KitPaintedItem(parent) {}

void KitGlow::paint(QPainter* painter) {
    if (color_.alpha() == 0 || radius_ <= 0)
        return;
    const QPointF center(centerX_ * width(), centerY_ * height());
    QRadialGradient gradient(center, radius_);
    QColor clear = color_;
    clear.setAlpha(0);
    gradient.setColorAt(0, color_);
    gradient.setColorAt(1, clear);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace tamrel

#include "moc_KitGlow.cpp"
