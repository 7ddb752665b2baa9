pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tamrel

// Tiles of the first page of files, as many columns as fit.
GridView {
    id: grid
    objectName: "library-grid"
    required property LibraryController library

    readonly property int columnCount: Math.max(1, Math.floor((width - 40 + 18) / (140 + 18)))
    leftMargin: 20
    rightMargin: 20
    topMargin: 20
    bottomMargin: 20
    clip: true
    cellWidth: Math.min(210 + 18, (width - 40) / columnCount)
    cellHeight: 155 + 32 + 16 + 30 + 22
    model: visible ? library.files : null
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

    delegate: Item {
        id: cell
        required property string path
        required property string name
        required property string kindTitle
        required property string sizeText
        required property real size
        required property real modifiedAt
        required property bool selected
        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            id: tile
            anchors.fill: parent
            anchors.margins: 9
            radius: 12
            color: cell.selected ? Qt.alpha(palette.highlight, 0.13) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: cell.name + ", " + cell.kindTitle

            Column {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 10

                LibraryThumbnail {
                    width: parent.width
                    height: 155
                    path: cell.path
                    modifiedAt: cell.modifiedAt
                    kindTitle: cell.kindTitle
                }
                Label {
                    width: parent.width
                    height: 32
                    text: cell.name
                    textFormat: Text.PlainText
                    font.weight: Font.Medium
                    maximumLineCount: 2
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                }
                Label {
                    text: cell.sizeText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    opacity: 0.7
                }
            }

            Label {
                visible: grid.library.selectingFiles
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                text: cell.selected ? "\u25c9" : "\u25cb"
                font.pixelSize: 20
                color: palette.highlight
            }

            MouseArea {
                anchors.fill: parent
                onClicked: mouse => grid.library.select(cell.path,
                                                        (mouse.modifiers & Qt.ControlModifier) !== 0)
            }
        }
    }
}
