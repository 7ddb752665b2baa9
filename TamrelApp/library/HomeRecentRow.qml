import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel

// A recently added file on the Home screen: its thumbnail, name, folder and size. A click shows
// it selected in the library.
Item {
    id: row

    required property string path
    required property string name
    required property string folder
    required property string sizeText
    required property string symbol
    required property double modifiedAt
    property bool showsDivider: false
    signal activated

    implicitHeight: 52
    opacity: area.pressed ? 0.82 : 1
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.onPressAction: row.activated()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 18
        spacing: 8

        Rectangle {
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            radius: 7
            color: Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.08)
            clip: true

            Text {
                anchors.centerIn: parent
                visible: !thumbnail.hasImage
                text: Symbols.glyphFor(row.symbol)
                textFormat: Text.PlainText
                font.family: Symbols.fontFamily
                font.pixelSize: 18
                color: AppPalette.accent
            }
            FileThumbnailImage {
                id: thumbnail
                anchors.fill: parent
                path: row.path
                modifiedAt: row.modifiedAt
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: AppPalette.text
                elide: Text.ElideMiddle
            }
            Text {
                Layout.fillWidth: true
                text: row.folder
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: AppPalette.secondaryText
                elide: Text.ElideRight
            }
        }
        Text {
            text: row.sizeText
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: AppPalette.secondaryText
        }
    }

    Rectangle {
        visible: row.showsDivider
        x: 54
        width: row.width - 54 - 18
        anchors.bottom: parent.bottom
        height: 1
        color: AppPalette.border
        opacity: 0.5
    }

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }
}
