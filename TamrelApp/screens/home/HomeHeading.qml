import QtQml
import QtQuick
import Tamrel

// A section title of the Home screen.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 17
    font.weight: Font.DemiBold
    font.letterSpacing: -0.3
    color: AppPalette.text
}
