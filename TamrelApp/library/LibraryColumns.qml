pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// Parent folders on the left, the chosen folder's files on the right.
RowLayout {
    id: columns
    objectName: "library-columns"
    required property LibraryController library
    spacing: 0

    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: 190
        Layout.minimumWidth: 150
        Layout.maximumWidth: 230
        Layout.fillHeight: true

        ListView {
            objectName: "library-folder-list"
            clip: true
            model: columns.visible ? columns.library.folders : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: folderRow
                required property string path
                required property string name
                width: ListView.view.width
                highlighted: columns.library.folder === path
                text: "\u{1F4C1} " + name
                ToolTip.text: path
                ToolTip.visible: hovered
                Accessible.name: name
                contentItem: Label {
                    text: folderRow.text
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                }
                onClicked: columns.library.folder = path
            }
        }

        LibraryDivider {
            visible: columns.library.showsLoadMoreFolders
            Layout.fillWidth: true
        }
        LibraryLinkButton {
            objectName: "library-load-more-folders"
            visible: columns.library.showsLoadMoreFolders
            text: "Load more folders"
            Layout.margins: 10
            onClicked: columns.library.loadMoreFolders()
        }
    }

    LibraryDivider {
        implicitWidth: 1
        Layout.fillHeight: true
    }

    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: 200

        ListView {
            objectName: "library-folder-files"
            clip: true
            model: columns.visible ? columns.library.folderFiles : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: fileRow
                required property string path
                required property string name
                required property string kindTitle
                required property real size
                required property real modifiedAt
                required property bool selected
                width: ListView.view.width
                highlighted: selected
                Accessible.name: name
                contentItem: RowLayout {
                    spacing: 8
                    Label {
                        visible: columns.library.selectingFiles
                        text: fileRow.selected ? "\u25c9" : "\u25cb"
                        color: fileRow.palette.highlight
                    }
                    LibraryThumbnail {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        path: fileRow.path
                        modifiedAt: fileRow.modifiedAt
                    }
                    Label {
                        text: fileRow.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                onClicked: columns.library.select(path, false)
                TapHandler {
                    acceptedModifiers: Qt.ControlModifier
                    onTapped: columns.library.select(fileRow.path, true)
                }
            }
        }

        LibraryDivider { Layout.fillWidth: true }

        RowLayout {
            Layout.margins: 10
            Label {
                objectName: "library-folder-footer"
                text: columns.library.folderFooter
                font.pixelSize: 12
                opacity: 0.7
            }
            Item { Layout.fillWidth: true }
            LibraryLinkButton {
                objectName: "library-load-more-files"
                visible: columns.library.showsLoadMoreFolderFiles
                text: "Load more files"
                onClicked: columns.library.loadMoreFolderFiles()
            }
        }
    }
}
