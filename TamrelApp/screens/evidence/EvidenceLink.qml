import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A link-styled button of the evidence screen, in the accent colour.
PressButton {
    id: link
    font.pixelSize: Kit.callout
    contentItem: Label {
        text: link.text
        font: link.font
        color: AppPalette.accent
        textFormat: Text.PlainText
        Accessible.ignored: true
    }
    FocusRing {
        shown: link.visualFocus
        cornerRadius: Kit.radiusItem
    }
}
