#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Tab and the arrow keys reach a view's items in the order of their parent's children. A list
// makes a row's item as the row arrives, so a row inserted between others comes last in that
// order; the view puts it back in its place with `placeAfter`.
class KitFocusOrder final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Moves `item` just after `previous`, its sibling, in the keyboard's order (and in the drawing
    // order among the siblings); items of different parents stay where they are.
    Q_INVOKABLE void placeAfter(QQuickItem* item, QQuickItem* previous);
};

} // namespace tamrel
