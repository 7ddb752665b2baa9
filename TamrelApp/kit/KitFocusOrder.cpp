/*
 * Restacks an item directly after a given sibling, and does nothing for null, identical or
 * unrelated items.
 */
#include "kit/KitFocusOrder.h"

namespace tamrel {

void KitFocusOrder::placeAfter(QQuickItem* item, QQuickItem* previous) {
    if (item && previous && item != previous && item->parentItem() &&
        item->parentItem() == previous->parentItem())
        item->stackAfter(previous);
}

} // namespace tamrel

#include "moc_KitFocusOrder.cpp"
