import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One project in the list: its name and how many files it links.
Item {
    id: row

    required property int index
    required property string projectId
    required property string name
    required property string linkCount
    property bool current: false

    signal chosen()

    implicitHeight: content.implicitHeight + 16
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name + ", " + row.linkCount
    Accessible.selectable: true
    Accessible.selected: row.current

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: Kit.spacingCompact
        anchors.rightMargin: Kit.spacingCompact
        radius: Kit.radiusPanel
        color: row.current ? Kit.alpha(AppPalette.accent, 0.14) : "transparent"
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Kit.spacingLarge
        anchors.rightMargin: Kit.spacingLarge
        spacing: Kit.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            SymbolIcon {
                symbol: "square.stack"
                size: 13
                color: AppPalette.accent
            }
            KitText {
                objectName: "project-row-name"
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
            }
        }
        KitText {
            objectName: "project-row-count"
            text: row.linkCount
            font.pixelSize: Kit.caption
            secondary: true
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.chosen()
    }
}
