pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Title and count, select mode, the layout, the kind and the ordering; during a search the
// phrases the parser understood, a way into the filter sheet and a way to save the search.
ColumnLayout {
    id: header
    required property LibraryController library
    spacing: Kit.spacingBlock

    readonly property var kindValues: ["image", "video", "audio", "pdf", "document", "archive",
        "application", "folder", "code", "other"]

    Item { implicitHeight: 9 }

    RowLayout {
        Layout.leftMargin: Kit.spacingWide
        Layout.rightMargin: Kit.spacingWide
        spacing: Kit.spacingMedium

        ColumnLayout {
            spacing: Kit.spacingSmall
            Label {
                objectName: "library-title"
                // A label's class sets its own role: the kit's property keeps the heading.
                readonly property int accessibleRole: Accessible.Heading
                Accessible.name: header.library.title
                text: header.library.title
                textFormat: Text.PlainText
                font.pixelSize: Kit.pageTitle
                font.weight: Font.DemiBold
                font.letterSpacing: -0.6
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "library-count-summary"
                text: header.library.countSummary
                textFormat: Text.PlainText
                font.pixelSize: Kit.callout
                color: AppPalette.secondaryText
            }
        }

        Item { Layout.fillWidth: true }

        Button {
            objectName: "select-multiple-files"
            Accessible.name: text
            text: header.library.selectingFiles ? "Done selecting" : "Select files"
            // No files to choose among while another Tamrel holds the library.
            enabled: !UnavailableLibrary.waiting
            opacity: enabled ? 1 : 0.45
            onClicked: header.library.toggleSelectMode()
            // A screen reader's Press acts as a click.
            Accessible.onPressAction: {
                if (enabled)
                    header.library.toggleSelectMode();
            }
        }

        LayoutPicker {
            objectName: "library-view-picker"
            Accessible.name: "Library view"
            prefix: "library-view-"
            choices: [[LibraryController.Grid, "grid", "Grid", "square.grid.2x2"],
                [LibraryController.List, "list", "List", "list.bullet"],
                [LibraryController.Columns, "columns", "Columns", "rectangle.split.3x1"]]
            current: header.library.layout
            onChosen: layout => header.library.layout = layout
        }
    }

    RowLayout {
        Layout.leftMargin: Kit.spacingWide
        Layout.rightMargin: Kit.spacingWide
        spacing: Kit.spacingMedium

        Button {
            id: kindButton
            objectName: "library-kind-menu"
            text: header.library.kindLabel
            Accessible.name: header.library.kindLabel
            onClicked: kindMenu.open()
            contentItem: Row {
                spacing: Kit.spacingSmall
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "line.3.horizontal.decrease"
                    size: 13
                    color: AppPalette.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: kindButton.text
                    textFormat: Text.PlainText
                    font: kindButton.font
                    color: AppPalette.text
                }
            }

            Menu {
                id: kindMenu
                y: kindButton.height
                // The current choice is marked. A click ticks an item by itself, which would undo
                // the mark's binding to the library: each item binds it again.
                PlainMenuItem {
                    id: allKinds
                    objectName: "library-kind-all"
                    text: "All kinds"
                    checkable: true
                    checked: header.library.kindValue === ""
                    onTriggered: {
                        header.library.setKindValue("");
                        allKinds.checked = Qt.binding(() => header.library.kindValue === "");
                    }
                }
                Repeater {
                    model: header.kindValues
                    delegate: PlainMenuItem {
                        id: kindItem
                        required property string modelData
                        objectName: "library-kind-" + kindItem.modelData
                        text: kindItem.modelData.charAt(0).toUpperCase() + kindItem.modelData.slice(1)
                        checkable: true
                        checked: header.library.kindValue === kindItem.modelData
                        onTriggered: {
                            header.library.setKindValue(kindItem.modelData);
                            kindItem.checked = Qt.binding(
                                () => header.library.kindValue === kindItem.modelData);
                        }
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }

        KitComboBox {
            objectName: "library-ordering"
            Accessible.name: "Sort"
            Layout.preferredWidth: 160
            model: header.library.orderings
            currentIndex: header.library.orderingIndex
            onActivated: index => header.library.orderingIndex = index
        }
    }

    RowLayout {
        objectName: "library-understood-as"
        visible: header.library.searching
        Layout.leftMargin: Kit.spacingWide
        Layout.rightMargin: Kit.spacingWide
        spacing: Kit.spacingSnug

        Label {
            text: "Understood as"
            font.pixelSize: Kit.caption
            color: AppPalette.secondaryText
        }

        // The chips come and go with every search: a positioner holds them, so the layout never
        // keeps an item that the repeater already destroyed.
        Row {
            objectName: "library-chips"
            spacing: Kit.spacingSnug

            Repeater {
                model: header.library.chips
                delegate: PressButton {
                    id: chip
                    required property string modelData
                    objectName: "library-chip-" + modelData
                    text: chip.modelData
                    description: "Edit filters"
                    focusRadius: chip.height / 2
                    leftPadding: Kit.spacingCozy
                    rightPadding: Kit.spacingCozy
                    topPadding: Kit.spacingNarrow
                    bottomPadding: Kit.spacingNarrow
                    contentItem: Label {
                        text: chip.modelData
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.caption
                        color: AppPalette.text
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: Kit.alpha(AppPalette.accent, 0.08)
                    }
                    onClicked: header.library.editingFilters = true
                }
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
