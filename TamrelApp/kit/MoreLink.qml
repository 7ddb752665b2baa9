import QtQuick
import Tamrel

// The text link at the end of a section's heading row that leads to the whole list: its title
// and an arrow, in the accent colour. Tab reaches it; Return and Space follow it.
Item {
    id: link

    property string text
    signal clicked

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 6
    opacity: area.pressed ? 0.82 : 1
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: link.text
    Accessible.focusable: true
    Accessible.onPressAction: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Keys.onSpacePressed: link.clicked()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Kit.spacingNarrow

        KitText {
            text: link.text
            font.pixelSize: Kit.callout
            font.weight: Font.Medium
            color: AppPalette.accent
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: Symbols.glyphFor("arrow.right")
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: Kit.footnote
            color: AppPalette.accent
            Accessible.ignored: true
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }

    FocusRing {
        shown: link.activeFocus
        cornerRadius: Kit.radiusHint
    }
}
