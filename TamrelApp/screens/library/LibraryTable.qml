pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// A table of the first page of files under fixed column titles: click, Ctrl-click, Shift-click
// and the arrow keys write the selection.
ColumnLayout {
    id: frame
    objectName: "library-table"
    required property LibraryController library
    spacing: 0

    // Above the rows rather than a view header, which scrolls away with the first row.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 28
        color: AppPalette.background
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            Label { text: "Name"; font.weight: Font.DemiBold; Layout.fillWidth: true; Layout.minimumWidth: 170 }
            Label { text: "Kind"; font.weight: Font.DemiBold; Layout.preferredWidth: 80 }
            Label { text: "Size"; font.weight: Font.DemiBold; Layout.preferredWidth: 80 }
            Label { text: "Modified"; font.weight: Font.DemiBold; Layout.preferredWidth: 110 }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: AppPalette.border
        }
    }

    ListView {
        id: table
        objectName: "library-table-rows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        focus: true
        activeFocusOnTab: true
        model: frame.visible ? frame.library.files : null
        ScrollBar.vertical: ScrollBar {}

        Keys.onUpPressed: event => frame.library.tableMove(-1, (event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onDownPressed: event => frame.library.tableMove(1, (event.modifiers & Qt.ShiftModifier) !== 0)

        delegate: Rectangle {
            id: row
            required property int index
            required property string path
            required property string name
            required property string kindTitle
            required property string symbol
            required property string sizeText
            required property string modifiedText
            required property real size
            required property real modifiedAt
            required property bool selected
            width: table.width
            height: 38
            color: selected ? table.palette.highlight
                            : index % 2 ? table.palette.alternateBase : table.palette.base
            Accessible.name: name

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    Layout.minimumWidth: 170
                    FileThumbnail {
                        path: row.path
                        modifiedAt: row.modifiedAt
                        byteCount: row.size
                        symbol: row.symbol
                        size: 30
                    }
                    Label {
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.selected ? table.palette.highlightedText : table.palette.text
                        Layout.fillWidth: true
                    }
                }
                Label {
                    text: row.kindTitle
                    textFormat: Text.PlainText
                    opacity: 0.7
                    color: row.selected ? table.palette.highlightedText : table.palette.text
                    Layout.preferredWidth: 80
                }
                Label {
                    text: row.sizeText
                    textFormat: Text.PlainText
                    opacity: 0.7
                    color: row.selected ? table.palette.highlightedText : table.palette.text
                    Layout.preferredWidth: 80
                }
                Label {
                    text: row.modifiedText
                    textFormat: Text.PlainText
                    opacity: 0.7
                    color: row.selected ? table.palette.highlightedText : table.palette.text
                    Layout.preferredWidth: 110
                }
            }

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onDoubleClicked: mouse => {
                    if (mouse.button === Qt.LeftButton)
                        FileOpener.open(row.path);
                }
                onClicked: mouse => {
                    table.forceActiveFocus();
                    if (mouse.button === Qt.RightButton) {
                        fileMenu.path = row.path;
                        fileMenu.popup();
                        return;
                    }
                    frame.library.tableClick(row.index, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                             (mouse.modifiers & Qt.ShiftModifier) !== 0);
                }
            }
        }
    }

    // The same menu as the other layouts, pointed at the row clicked.
    FileContextMenu {
        id: fileMenu
        path: ""
    }
}
