import QtQuick
import Tamrel

// Text in the kit's footnote size.
KitText {
    font.pixelSize: Kit.footnote
}
