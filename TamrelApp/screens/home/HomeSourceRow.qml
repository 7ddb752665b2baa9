import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// A download source on the Home screen: its badge, name and number of downloads. A click shows
// the Downloads screen on that source.
Item {
    id: row

    required property string host
    required property string name
    required property string symbol
    required property string countText
    property bool showsDivider: false
    signal activated

    implicitHeight: 54
    opacity: area.pressed ? 0.82 : 1
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.onPressAction: row.activated()
    Accessible.focusable: true
    // Tab reaches it; Return and Space activate it like a click.
    activeFocusOnTab: true
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()

    FocusRing {
        shown: row.activeFocus
        cornerRadius: Kit.radiusSheet
    }
    PlainToolTip {
        text: row.host
        visible: area.containsMouse
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Kit.spacingSection
        anchors.rightMargin: Kit.spacingSection
        spacing: Kit.spacingAmple

        DownloadSourceBadge {
            sourceId: row.host
            symbol: row.symbol
            size: 32
        }
        KitText {
            Layout.fillWidth: true
            Layout.minimumWidth: 4
            text: row.name
            textFormat: Text.PlainText
            font.pixelSize: Kit.callout
            font.weight: Font.Medium
            color: AppPalette.text
            elide: Text.ElideRight
        }
        KitText {
            text: row.countText
            textFormat: Text.PlainText
            font.pixelSize: Kit.footnote
            color: AppPalette.secondaryText
        }
        Text {
            text: Symbols.glyphFor("chevron.right")
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: Kit.footnote
            color: AppPalette.secondaryText
        }
    }

    Rectangle {
        visible: row.showsDivider
        x: 57
        width: row.width - 57 - 14
        anchors.bottom: parent.bottom
        height: 1
        color: AppPalette.border
        opacity: 0.5
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }
}
