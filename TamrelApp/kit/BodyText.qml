import QtQuick
import Tamrel

// Text in the kit's body size.
KitText {
    font.pixelSize: Kit.body
}
