import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One entry of the window's menus: its title, and its shortcut on the right, highlighted in the
// theme's accent.
MenuItem {
    id: item

    readonly property string keys: (item.action as MenuCommand)?.keys ?? ""
    readonly property color foreground: item.highlighted && item.enabled ? AppPalette.onAccent
                                                                         : AppPalette.text

    objectName: "menu-command-" + (item.action ? item.action.objectName : "")
    leftPadding: Kit.spacingMedium
    rightPadding: Kit.spacingMedium
    topPadding: Kit.spacingNarrow
    bottomPadding: Kit.spacingNarrow
    opacity: item.enabled ? 1 : 0.45
    Accessible.role: Accessible.MenuItem
    Accessible.name: item.text
    // Hover takes the highlight from the keyboard only once the pointer moves.
    hoverEnabled: PopupHover.leads
    Keys.onLeftPressed: (item.menu as MenuBarMenu)?.neighbourRequested(-1)
    Keys.onRightPressed: (item.menu as MenuBarMenu)?.neighbourRequested(1)

    contentItem: RowLayout {
        spacing: Kit.spacingWide
        Text {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: Kit.body
            color: item.foreground
        }
        Text {
            objectName: "menu-command-keys"
            visible: item.keys.length > 0
            text: item.keys
            textFormat: Text.PlainText
            font.pixelSize: Kit.callout
            color: item.foreground
            opacity: 0.7
        }
    }
    background: Rectangle {
        implicitWidth: 240
        implicitHeight: 26
        radius: Kit.radiusHint
        color: item.highlighted && item.enabled ? AppPalette.accent : "transparent"
    }
}
