import QtQuick
import Tamrel
import Tamrel.kit

// One label and its value in the file inspector; the value can be selected and copied.
Column {
    id: datum

    required property string label
    required property string value

    spacing: Kit.spacingTight
    Accessible.role: Accessible.StaticText
    Accessible.name: datum.label + ": " + datum.value

    KitText {
        text: datum.label
        textFormat: Text.PlainText
        font.pixelSize: Kit.caption2
        font.weight: Font.Medium
        color: AppPalette.secondaryText
    }
    TextEdit {
        objectName: "inspector-value"
        Accessible.role: Accessible.StaticText
        Accessible.name: datum.value
        width: datum.width
        text: datum.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Kit.caption
        color: AppPalette.text
    }
}
