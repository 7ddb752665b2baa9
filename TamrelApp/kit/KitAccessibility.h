#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace tamrel {

// What the design kit tells screen readers beyond the roles, names and states the views set:
// which item the user moved to while the keyboard focus stays elsewhere (a list whose selection
// the search field's arrow keys move).
class KitAccessibility final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Announces `item` as the element the user is on now.
    Q_INVOKABLE void announceCurrent(QQuickItem* item);

signals:
    void announced(QQuickItem* item);
};

} // namespace tamrel
