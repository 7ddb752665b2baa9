import QtQuick
import Tamrel

// The title of a section of a page, read by screen readers as a heading.
TitleText {
    font.pixelSize: Kit.title2
    font.letterSpacing: -0.3
}
