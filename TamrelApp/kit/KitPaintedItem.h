#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The plumbing of the kit's painted items: every property is part of the look, so changing one
// repaints the item and tells its bindings once.
class KitPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QQuickPaintedItem::QQuickPaintedItem;

signals:
    void appearanceChanged();

protected:
    template <typename T> void change(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        update();
        emit appearanceChanged();
    }
};

} // namespace tamrel
