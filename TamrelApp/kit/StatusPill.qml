import QtQuick
import Tamrel

// A small labelled capsule: a symbol and a title on a faint accent tint.
Rectangle {
    id: pill
    property string title
    property string symbol

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12
    radius: pill.height / 2
    color: Kit.alpha(AppPalette.accent, 0.09)
    Accessible.role: Accessible.StaticText
    Accessible.name: pill.title

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 5
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.symbol
            size: Kit.caption
            color: AppPalette.text
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.caption
            font.weight: Font.Medium
            color: AppPalette.text
        }
    }
}
