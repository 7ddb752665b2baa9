import QtQuick
import QtQuick.Controls
import Tamrel

// A link-style button in the caption size.
AbstractButton {
    id: link
    Accessible.name: text
    Accessible.role: Accessible.Button
    font.pixelSize: Kit.caption
    contentItem: Label {
        text: link.text
        font: link.font
        color: link.enabled ? AppPalette.accent : AppPalette.secondaryText
        textFormat: Text.PlainText
    }
}
