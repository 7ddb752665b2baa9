import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A menu of the window's menu bar: Left and Right on one of its commands ask for the menu beside
// it, as in every desktop's menu bar.
Menu {
    id: menu
    signal neighbourRequested(step: int)

    // As wide as its longest command, so that at a large desktop font a title never runs into
    // its shortcut.
    width: Kit.menuWidth(menu, 0)

    onAboutToShow: KitAccessibility.namePopup(menu, menu.title.replace("&", ""))

    delegate: MenuCommandItem {}
}
