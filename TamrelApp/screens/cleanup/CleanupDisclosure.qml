import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// A group that opens and closes by its title: closed at first, the title and a chevron always
// shown, the content only while open. Tab reaches the title; Space and Return open or close it.
ColumnLayout {
    id: group

    property string title
    property real titleSize: Kit.callout
    property bool expanded: false
    default property alias content: body.data

    spacing: 0

    PressButton {
        id: header
        objectName: group.objectName + "-toggle"
        Layout.fillWidth: true
        text: group.title
        accessibleExpanded: group.expanded
        onClicked: group.expanded = !group.expanded
        contentItem: RowLayout {
            spacing: Kit.spacingSmall
            SymbolIcon {
                symbol: group.expanded ? "chevron.down" : "chevron.right"
                size: group.titleSize
                color: AppPalette.secondaryText
            }
            KitText {
                Layout.fillWidth: true
                text: group.title
                font.pixelSize: group.titleSize
                font.weight: Font.Medium
            }
        }
    }

    Column {
        id: body
        visible: group.expanded
        Layout.fillWidth: true
    }
}
