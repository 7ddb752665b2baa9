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

    // One menu for every tile, pointed at the file clicked: a page of tiles needs no menus up front.
    function showMenu(path: string) {
        fileMenu.path = path;
        fileMenu.popup();
    }

    FileContextMenu {
        id: fileMenu
        path: ""
    }

    delegate: Item {
        id: cell
        required property string path
        required property string name
        required property string kindTitle
        required property string symbol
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
            color: cell.selected ? Kit.alpha(AppPalette.accent, 0.13) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: cell.name + ", " + cell.kindTitle

            Column {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 10

                Rectangle {
                    width: parent.width
                    height: 155
                    radius: 10
                    color: Kit.alpha(Kit.quaternary, 0.35)
                    FileThumbnail {
                        anchors.fill: parent
                        path: cell.path
                        modifiedAt: cell.modifiedAt
                        byteCount: cell.size
                        symbol: cell.symbol
                        size: 140
                    }
                }
                Text {
                    width: parent.width
                    height: 32
                    text: cell.name
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    font.weight: Font.Medium
                    color: AppPalette.text
                    maximumLineCount: 2
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                }
                Text {
                    text: cell.sizeText
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
            }

            SymbolIcon {
                objectName: "library-tile-check"
                visible: grid.library.selectingFiles
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 12
                symbol: cell.selected ? "checkmark.circle.fill" : "circle"
                size: 18
                color: AppPalette.accent
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton)
                        grid.showMenu(cell.path);
                    else
                        grid.library.select(cell.path, (mouse.modifiers & Qt.ControlModifier) !== 0);
                }
            }
        }
    }
}
