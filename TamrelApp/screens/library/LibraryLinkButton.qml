import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A link-style button in the caption size.
PressButton {
    id: link
    font.pixelSize: Kit.caption
    // A disabled link shows in the secondary colour instead of dimming.
    opacity: link.pressed ? 0.82 : 1
    contentItem: Label {
        text: link.text
        font: link.font
        color: link.enabled ? AppPalette.accent : AppPalette.secondaryText
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
}
