import QtQml
import QtQuick
import Tamrel

// The bar at the top of the detail column. Empty until the header's controls are built.
Item {
    id: header
    objectName: "header-bar"
    implicitHeight: 52

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppPalette.border
    }
}
