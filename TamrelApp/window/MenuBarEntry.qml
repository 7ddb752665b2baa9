import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A title of the window's menu bar: highlighted while its menu is open or under the pointer,
// never left highlighted after the menu closed.
MenuBarItem {
    id: entry

    readonly property bool open: entry.menu !== null && entry.menu.visible

    // Read as the title of a menu, not as another menu bar.
    readonly property int accessibleRole: Accessible.MenuItem

    objectName: "menu-bar-" + (entry.menu ? entry.menu.objectName : "")
    Accessible.name: entry.text
    contentItem: KitText {
        text: entry.text
        textFormat: Text.PlainText
        font.pixelSize: Kit.body
        color: entry.open ? AppPalette.onAccent : AppPalette.text
    }
    background: Rectangle {
        objectName: "menu-bar-entry-background"
        implicitWidth: 40
        implicitHeight: 28
        radius: Kit.radiusHint
        color: entry.open ? AppPalette.accent
                          : entry.hovered ? Kit.alpha(AppPalette.text, 0.08) : "transparent"
    }
}
