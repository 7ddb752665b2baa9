import QtQuick
import QtQuick.Controls
import Tamrel

// A tooltip that shows its text as it stands. The toolkit's own tooltip guesses rich text, so a
// folder named "<u>U<img src=x>" would draw an underline and an image box; this one never does.
ToolTip {
    id: tip

    delay: 600
    padding: 6

    contentItem: Text {
        objectName: tip.objectName === "" ? "" : tip.objectName + "-text"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.callout
        color: AppPalette.text
    }

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: 5
    }
}
