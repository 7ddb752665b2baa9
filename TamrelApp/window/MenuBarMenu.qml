import QtQuick
import QtQuick.Controls
import Tamrel

// A menu of the window's menu bar: Left and Right on one of its commands ask for the menu beside
// it, as in every desktop's menu bar.
Menu {
    id: menu
    signal neighbourRequested(step: int)

    // As wide as its longest command, so that at a large desktop font a title never runs into
    // its shortcut; the toolkit's menu keeps a fixed width whatever its entries need.
    width: {
        let widest = menu.implicitWidth;
        for (let index = 0; index < menu.count; ++index) {
            const entry = menu.itemAt(index);
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + menu.leftPadding + menu.rightPadding);
        }
        return widest;
    }

    onAboutToShow: KitAccessibility.namePopup(menu, menu.title.replace("&", ""))

    delegate: MenuCommandItem {}
}
