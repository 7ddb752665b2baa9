import QtQuick
import Tamrel

// A button drawn as a glass control: an optional symbol and an optional text on the glass (or,
// with `prominent`, accent) background, with the press feedback of every plain button.
PressButton {
    id: button
    property string symbol
    property real radius: 14
    property bool prominent: false
    property real textSize: Kit.callout
    property real symbolSize: Kit.callout
    property int textWeight: Font.Medium
    property bool showsText: true

    focusRadius: button.radius

    readonly property color foreground: button.prominent ? AppPalette.onAccent : AppPalette.text

    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10

    background: GlassBackground {
        radius: button.radius
        prominent: button.prominent
    }

    contentItem: Row {
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: button.symbolSize
            color: button.foreground
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.showsText && button.text.length > 0
            text: button.text
            textFormat: Text.PlainText
            font.pixelSize: button.textSize
            font.weight: button.textWeight
            color: button.foreground
        }
    }
}
