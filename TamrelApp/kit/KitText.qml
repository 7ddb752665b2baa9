import QtQuick
import Tamrel

// Text of the design kit: always plain (file names and paths are never read as markup), in the
// body size and the primary colour unless a role says otherwise, and read by screen readers as
// static text. `secondary` draws it in the theme's secondary text colour.
Text {
    id: label
    property bool secondary: false

    textFormat: Text.PlainText
    font.pixelSize: Kit.body
    color: label.secondary ? AppPalette.secondaryText : AppPalette.text
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text
}
