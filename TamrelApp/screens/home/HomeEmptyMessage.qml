import QtQml
import QtQuick
import Tamrel

// What a Home list card holds while its list is empty.
Item {
    id: message

    required property string title
    required property string detail
    required property string symbol

    implicitHeight: Math.max(145, column.implicitHeight + 40)

    Column {
        id: column
        x: 20
        y: 20
        width: message.width - 40
        spacing: 10

        Text {
            text: Symbols.glyphFor(message.symbol)
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: 24
            color: AppPalette.accent
        }
        Text {
            width: column.width
            text: message.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: AppPalette.text
            wrapMode: Text.Wrap
        }
        Text {
            width: column.width
            text: message.detail
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: AppPalette.secondaryText
            wrapMode: Text.Wrap
        }
    }
}
