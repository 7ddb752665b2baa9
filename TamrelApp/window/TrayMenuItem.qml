import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One line of the tray menu: a symbol and a title, highlighted under the pointer.
PressButton {
    id: item
    property string symbol

    leftPadding: Kit.spacingRegular
    rightPadding: Kit.spacingRegular
    topPadding: Kit.spacingSnug
    bottomPadding: Kit.spacingSnug

    background: SidebarSelection {
        active: item.hovered
    }
    contentItem: RowLayout {
        spacing: Kit.spacingRegular
        SymbolIcon {
            Layout.preferredWidth: 18
            symbol: item.symbol
            size: 14
            color: AppPalette.accent
        }
        KitText {
            Layout.fillWidth: true
            text: item.text
            textFormat: Text.PlainText
            font.pixelSize: Kit.body
            color: AppPalette.text
        }
    }
}
