import QtQml
import QtQuick
import Tamrel

// The text link at the end of a Home section's heading row: its title and an arrow.
Item {
    id: link

    required property string title
    signal activated

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 6
    opacity: area.pressed ? 0.82 : 1
    Accessible.role: Accessible.Link
    Accessible.name: link.title
    Accessible.onPressAction: link.activated()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Text {
            text: link.title
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: AppPalette.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyphFor("arrow.right")
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: 11
            color: AppPalette.accent
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
}
