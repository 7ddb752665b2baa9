import QtQuick
import Tamrel

// A hairline between the parts of a screen.
Rectangle {
    implicitHeight: 1
    color: AppPalette.border
}
