import QtQuick
import Tamrel

// The title of a sheet, card or section: semibold, in the size its role names (title 2 unless
// given another of the kit's sizes), read by screen readers as a heading.
KitText {
    font.pixelSize: Kit.title2
    font.weight: Font.DemiBold
    Accessible.role: Accessible.Heading
}
