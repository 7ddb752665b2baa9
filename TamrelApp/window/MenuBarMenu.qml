import QtQuick
import QtQuick.Controls
import Tamrel

// A menu of the window's menu bar: Left and Right on one of its commands ask for the menu beside
// it, as in every desktop's menu bar.
Menu {
    id: menu
    signal neighbourRequested(step: int)

    onAboutToShow: KitAccessibility.namePopup(menu, menu.title.replace("&", ""))

    delegate: MenuCommandItem {}
}
