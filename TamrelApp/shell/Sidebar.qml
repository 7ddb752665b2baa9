import QtQml
import QtQuick
import Tamrel

// The navigation column. A plain column until the sidebar's entries are built.
Rectangle {
    id: sidebar
    objectName: "sidebar"
    color: AppPalette.sidebar
    implicitWidth: 220

    Text {
        x: 16
        y: 16
        text: "Tamrel"
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: AppPalette.text
    }
}
