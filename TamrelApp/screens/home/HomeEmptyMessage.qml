import QtQml
import QtQuick
import Tamrel
import Tamrel.kit
import Tamrel.views

// What a Home list card holds while its list is empty.
Item {
    id: message

    required property string title
    required property string detail
    required property string symbol
    // Whether the list is empty because the library cannot be read: a damaged index then offers
    // its rebuild under the message.
    property bool offersRebuild: false
    property string rebuildName: "rebuild-index"

    implicitHeight: Math.max(145, column.implicitHeight + 40)

    Column {
        id: column
        x: 20
        y: 20
        width: message.width - 40
        spacing: Kit.spacingRegular

        Text {
            text: Symbols.glyphFor(message.symbol)
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: Kit.symbolMessage
            color: AppPalette.accent
        }
        KitText {
            width: column.width
            text: message.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.body
            font.weight: Font.Medium
            color: AppPalette.text
            wrapMode: Text.Wrap
        }
        KitText {
            width: column.width
            text: message.detail
            textFormat: Text.PlainText
            font.pixelSize: Kit.footnote
            color: AppPalette.secondaryText
            wrapMode: Text.Wrap
        }
        RebuildIndexButton {
            objectName: message.rebuildName
            offered: message.offersRebuild && message.visible
        }
    }
}
