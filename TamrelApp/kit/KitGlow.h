#pragma once

#include "kit/KitPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// A radial glow over the item: `color` at the centre fading to clear at `radius`. The centre is
// given as fractions of the item's size, so (1, 0) is the top-right corner.
class KitGlow : public tamrel::KitPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY appearanceChanged)
    Q_PROPERTY(qreal centerX MEMBER centerX_ WRITE setCenterX NOTIFY appearanceChanged)
    Q_PROPERTY(qreal centerY MEMBER centerY_ WRITE setCenterY NOTIFY appearanceChanged)
    Q_PROPERTY(qreal radius MEMBER radius_ WRITE setRadius NOTIFY appearanceChanged)

public:
    explicit KitGlow(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

    void setColor(const QColor& value) { change(color_, value); }
    void setCenterX(qreal value) { change(centerX_, value); }
    void setCenterY(qreal value) { change(centerY_, value); }
    void setRadius(qreal value) { change(radius_, value); }

    // The glow is painted into a texture this many times smaller on each side than the item and
    // stretched over it: it changes by less than one colour level across that many pixels, and a
    // window-sized glow painted in full took most of the software renderer's first frame.
    static constexpr int kTextureReduction = 4;

private:
    QColor color_ = Qt::transparent;
    qreal centerX_ = 0;
    qreal centerY_ = 0;
    qreal radius_ = 0;
};

} // namespace tamrel
