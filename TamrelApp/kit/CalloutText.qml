import QtQuick
import Tamrel

// Text in the kit's callout size.
KitText {
    font.pixelSize: Kit.callout
}
