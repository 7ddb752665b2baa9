import QtQuick
import QtQuick.Controls

// A link-style button in the caption size.
AbstractButton {
    id: link
    Accessible.name: text
    Accessible.role: Accessible.Button
    font.pixelSize: 12
    contentItem: Label {
        text: link.text
        font: link.font
        color: link.enabled ? link.palette.link : link.palette.placeholderText
        textFormat: Text.PlainText
    }
}
