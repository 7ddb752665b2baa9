#include "kit/KitAccessibility.h"

#include <QAccessible>
#include <QQuickItem>

namespace tamrel {

void KitAccessibility::announceCurrent(QQuickItem* item) {
    if (!item)
        return;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    emit announced(item);
}

} // namespace tamrel

#include "moc_KitAccessibility.cpp"
