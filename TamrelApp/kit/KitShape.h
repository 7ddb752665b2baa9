#pragma once

#include "kit/KitPaintedItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The drawn part of the design kit's cards and controls: a rounded rectangle with a plain or
// diagonal-gradient fill, an inner border (plain or diagonal gradient) and a soft drop shadow.
// Painted, because the renderers Tamrel runs on draw no shader effects. The shadow needs room
// outside the shape: place the item `shadowMargin` beyond the shape on every side.
class KitShape : public tamrel::KitPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius MEMBER radius_ WRITE setRadius NOTIFY appearanceChanged)
    // Fill from the top-left corner (fill) to the bottom-right one (fillEnd, or fill when unset).
    Q_PROPERTY(QColor fill MEMBER fill_ WRITE setFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillEnd MEMBER fillEnd_ WRITE setFillEnd NOTIFY appearanceChanged)
    // The inner border, likewise from stroke to strokeEnd; drawn inside the shape's edge.
    Q_PROPERTY(QColor stroke MEMBER stroke_ WRITE setStroke NOTIFY appearanceChanged)
    Q_PROPERTY(QColor strokeEnd MEMBER strokeEnd_ WRITE setStrokeEnd NOTIFY appearanceChanged)
    Q_PROPERTY(qreal strokeWidth MEMBER strokeWidth_ WRITE setStrokeWidth NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor_ WRITE setShadowColor NOTIFY appearanceChanged)
    Q_PROPERTY(
        qreal shadowRadius MEMBER shadowRadius_ WRITE setShadowRadius NOTIFY appearanceChanged)
    Q_PROPERTY(
        qreal shadowOffsetY MEMBER shadowOffsetY_ WRITE setShadowOffsetY NOTIFY appearanceChanged)
    Q_PROPERTY(qreal shadowMargin READ shadowMargin NOTIFY appearanceChanged)

public:
    explicit KitShape(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    qreal shadowMargin() const;

    void setRadius(qreal value) { change(radius_, value); }
    void setFill(const QColor& value) { change(fill_, value); }
    void setFillEnd(const QColor& value) { change(fillEnd_, value); }
    void setStroke(const QColor& value) { change(stroke_, value); }
    void setStrokeEnd(const QColor& value) { change(strokeEnd_, value); }
    void setStrokeWidth(qreal value) { change(strokeWidth_, value); }
    void setShadowColor(const QColor& value) { change(shadowColor_, value); }
    void setShadowRadius(qreal value) { change(shadowRadius_, value); }
    void setShadowOffsetY(qreal value) { change(shadowOffsetY_, value); }

private:
    qreal radius_ = 0;
    QColor fill_ = Qt::transparent;
    QColor fillEnd_;
    QColor stroke_ = Qt::transparent;
    QColor strokeEnd_;
    qreal strokeWidth_ = 0;
    QColor shadowColor_ = Qt::transparent;
    qreal shadowRadius_ = 0;
    qreal shadowOffsetY_ = 0;
};

} // namespace tamrel
