import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel

// One match of the Quick Search panel: thumbnail, name, folder and kind. A click selects it, a
// double click opens it.
Item {
    id: row

    required property string path
    required property string name
    required property string folder
    required property string kind
    required property string symbol
    required property double modifiedAt
    required property double byteCount
    property bool selected: false
    signal select
    signal open

    implicitHeight: 52
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name
    Accessible.selected: row.selected
    Accessible.onPressAction: row.open()

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        radius: 10
        visible: row.selected
        color: Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.12)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 10

        FileThumbnail {
            path: row.path
            modifiedAt: row.modifiedAt
            byteCount: row.byteCount
            symbol: row.symbol
            size: 36
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: AppPalette.text
                elide: Text.ElideMiddle
            }
            Text {
                Layout.fillWidth: true
                text: row.folder
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppPalette.secondaryText
                elide: Text.ElideRight
            }
        }
        Text {
            text: row.kind
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: AppPalette.secondaryText
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.select()
        onDoubleClicked: row.open()
    }
}
