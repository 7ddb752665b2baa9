pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// Title and count, select mode, the layout, the kind and the ordering; during a search the
// phrases the parser understood, a way into the filter sheet and a way to save the search.
ColumnLayout {
    id: header
    required property LibraryController library
    spacing: 15

    readonly property var kindValues: ["image", "video", "audio", "pdf", "document", "archive",
        "application", "folder", "code", "other"]

    Item { implicitHeight: 9 }

    RowLayout {
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 12

        ColumnLayout {
            spacing: 6
            Label {
                objectName: "library-title"
                text: header.library.title
                textFormat: Text.PlainText
                font.pixelSize: 27
                font.weight: Font.DemiBold
                font.letterSpacing: -0.6
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "library-count-summary"
                text: header.library.countSummary
                textFormat: Text.PlainText
                opacity: 0.7
            }
        }

        Item { Layout.fillWidth: true }

        Button {
            objectName: "select-multiple-files"
            Accessible.name: text
            text: header.library.selectingFiles ? "Done selecting" : "Select files"
            onClicked: header.library.toggleSelectMode()
        }

        Row {
            objectName: "library-view-picker"
            Accessible.name: "Library view"
            Repeater {
                model: [["grid", "Grid", "\u25a6"], ["list", "List", "\u2630"],
                    ["columns", "Columns", "\u25a5"]]
                delegate: Button {
                    required property var modelData
                    objectName: "library-view-" + modelData[0]
                    width: 40
                    checkable: true
                    checked: header.library.layout === modelData[0]
                    text: modelData[2]
                    ToolTip.text: modelData[1]
                    ToolTip.visible: hovered
                    Accessible.name: modelData[1]
                    onClicked: header.library.layout = modelData[0]
                }
            }
        }
    }

    RowLayout {
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 12

        Button {
            id: kindButton
            objectName: "library-kind-menu"
            text: "\u2261 " + header.library.kindLabel
            Accessible.name: header.library.kindLabel
            onClicked: kindMenu.open()

            Menu {
                id: kindMenu
                y: kindButton.height
                MenuItem {
                    text: "All kinds"
                    onTriggered: header.library.setKindValue("")
                }
                Repeater {
                    model: header.kindValues
                    delegate: MenuItem {
                        required property string modelData
                        text: modelData.charAt(0).toUpperCase() + modelData.slice(1)
                        onTriggered: header.library.setKindValue(modelData)
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }

        ComboBox {
            objectName: "library-ordering"
            Accessible.name: "Sort"
            Layout.preferredWidth: 180
            model: header.library.orderings
            currentIndex: header.library.orderingIndex
            onActivated: index => header.library.orderingIndex = index
        }
    }

    RowLayout {
        objectName: "library-understood-as"
        visible: header.library.searching
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 7

        Label {
            text: "Understood as"
            font.pixelSize: 12
            opacity: 0.7
        }

        Repeater {
            model: header.library.chips
            delegate: AbstractButton {
                id: chip
                required property string modelData
                objectName: "library-chip-" + modelData
                Accessible.name: modelData
                leftPadding: 9
                rightPadding: 9
                topPadding: 5
                bottomPadding: 5
                contentItem: Label {
                    text: chip.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                }
                background: Rectangle {
                    radius: height / 2
                    color: Qt.alpha(chip.palette.highlight, 0.08)
                }
                onClicked: header.library.editingFilters = true
            }
        }

        Item { Layout.fillWidth: true }

        LibraryLinkButton {
            objectName: "library-edit-filters"
            text: "Edit"
            onClicked: header.library.editingFilters = true
        }

        LibraryLinkButton {
            objectName: "library-save-search"
            text: "Save search"
            onClicked: header.library.beginSaveSearch()
        }
    }

    Item { implicitHeight: 9 }
}
