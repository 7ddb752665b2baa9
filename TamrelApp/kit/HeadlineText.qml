import QtQuick
import Tamrel

// A short emphasised line: the kit's headline size, semibold.
KitText {
    font.pixelSize: Kit.headline
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
}
