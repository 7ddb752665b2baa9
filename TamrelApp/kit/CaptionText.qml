import QtQuick
import Tamrel

// Text in the kit's caption size.
KitText {
    font.pixelSize: Kit.caption
}
