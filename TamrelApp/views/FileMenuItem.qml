import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One entry of the file menu on the theme's colours: its symbol and label, and a chevron when it
// opens a submenu. A destructive entry reads in red.
MenuItem {
    id: item

    property string symbol
    property bool destructive: false

    readonly property color foreground: item.highlighted
                                        ? AppPalette.onAccent
                                        : item.destructive
                                          ? Kit.red
                                          : AppPalette.text

    // As tall as its text and symbols at the desktop's font size, never less than the row drawn
    // at the default size.
    implicitHeight: Math.max(Kit.scaled(28), implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Kit.spacingRegular
    rightPadding: Kit.spacingRegular
    topPadding: Kit.spacingTight
    bottomPadding: Kit.spacingTight
    font.pixelSize: Kit.body
    indicator: null
    arrow: null
    Accessible.role: Accessible.MenuItem
    Accessible.name: item.text
    // The entry under a pointer that rests where the menu opened takes no highlight from the
    // keyboard's entry: only a pointer that moves does.
    hoverEnabled: PopupHover.leads

    // A label the menu's width cuts short shows whole as a tooltip.
    property bool labelCut: false
    PlainToolTip {
        text: item.text
        visible: item.labelCut && item.highlighted
    }

    contentItem: RowLayout {
        spacing: Kit.spacingCompact
        opacity: item.enabled ? 1.0 : 0.45

        SymbolIcon {
            objectName: "file-menu-symbol"
            Layout.preferredWidth: Kit.scaled(18)
            symbol: item.symbol
            size: Kit.body
            color: item.foreground
        }
        Text {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: item.foreground
            elide: Text.ElideRight
            onTruncatedChanged: item.labelCut = truncated
        }
        SymbolIcon {
            visible: item.subMenu !== null
            symbol: "chevron.right"
            size: Kit.body
            color: item.foreground
        }
    }

    background: Rectangle {
        implicitWidth: 260
        x: 4
        width: item.width - 8
        radius: Kit.radiusItem
        color: item.highlighted && item.enabled ? AppPalette.accent : "transparent"
    }
}
