import QtQuick
import Tamrel

// Keeps the control with the keyboard focus in view inside `flickable`: as Tab walks down a page
// taller than the window (or back up), the page scrolls just enough to show the control and a
// little room around it. A control a click gave the keyboard stays where it is. Place it anywhere
// in the page.
Item {
    id: follower

    required property Flickable flickable
    // The room kept between the control and the edge it scrolled to.
    property real room: Kit.spacingLarge

    width: 0
    height: 0

    Connections {
        target: follower.Window.window
        function onActiveFocusItemChanged() {
            // A click gave it the keyboard where the user sees it: the page stays as it is.
            if (!Kit.pointing)
                follower.reveal(follower.Window.activeFocusItem);
        }
    }

    function reveal(item: Item) {
        const view = follower.flickable;
        if (!item || !view || !view.contentItem || !view.visible)
            return;
        let inside = false;
        for (let up = item.parent; up && !inside; up = up.parent)
            inside = up === view.contentItem;
        if (!inside)
            return;
        const top = item.mapToItem(view.contentItem, 0, 0).y;
        const bottom = top + item.height;
        let y = view.contentY;
        if (bottom + follower.room > y + view.height)
            y = bottom + follower.room - view.height;
        if (top - follower.room < y)
            y = top - follower.room;
        const lowest = view.originY - view.topMargin;
        const highest = view.originY + view.contentHeight + view.bottomMargin - view.height;
        view.contentY = Math.max(lowest, Math.min(y, highest));
    }
}
