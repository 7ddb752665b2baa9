import QtQuick
import Tamrel

// One symbol, drawn as a glyph of the bundled icon font. `size` is the font size in points; the
// glyph fills a square of that size.
Text {
    id: icon
    property string symbol
    property real size: 14
    property bool semibold: false

    text: Symbols.glyphFor(icon.symbol)
    textFormat: Text.PlainText
    font.family: Symbols.fontFamily
    font.pixelSize: Math.round(icon.size * 1.15 * Kit.textScale)
    font.weight: icon.semibold ? Font.DemiBold : Font.Normal
    color: AppPalette.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
