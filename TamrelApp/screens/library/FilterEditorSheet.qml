pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// "Narrow your search": the search described by fields, written back as a search text.
Sheet {
    id: sheet
    objectName: "filter-editor-sheet"
    title: "Narrow your search"
    required property LibraryController library

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 540
    padding: Kit.spacingPage
    initialFocus: words
    visible: library.editingFilters
    onAboutToShow: fields.load(sheet.library.query)
    onClosed: sheet.library.editingFilters = false

    function apply() {
        if (!fields.validSize)
            return;
        sheet.library.setQuery(fields.query());
        sheet.library.editingFilters = false;
    }

    FilterEditorController {
        id: fields
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Kit.spacingLarge

        Label {
            text: sheet.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.title1
            font.weight: Font.DemiBold
        }
        Label {
            text: "Choose what you remember. Leave anything else blank."
            opacity: 0.7
        }

        GridLayout {
            columns: 2
            columnSpacing: Kit.spacingMedium
            rowSpacing: Kit.spacingRegular
            Layout.fillWidth: true

            Label { text: "Words in the name or file" }
            TextField {
                id: words
                objectName: "filter-words"
                Accessible.name: "Words in the name or file"
                text: fields.text
                onTextEdited: fields.text = text
                Layout.fillWidth: true
            }

            Label { text: "File type" }
            KitComboBox {
                objectName: "filter-kind"
                Accessible.name: "File type"
                model: fields.kindLabels
                currentIndex: fields.kindIndex
                onActivated: index => fields.kindIndex = index
                Layout.fillWidth: true
            }

            Label { text: "Larger than" }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "filter-minimum"
                    Accessible.name: "Larger than"
                    text: fields.minimum
                    onTextEdited: fields.minimum = text
                    Layout.fillWidth: true
                }
                KitComboBox {
                    objectName: "filter-size-unit"
                    Accessible.name: "Size unit"
                    model: ["KB", "MB", "GB"]
                    currentIndex: fields.sizeUnitIndex
                    onActivated: index => fields.sizeUnitIndex = index
                    Layout.preferredWidth: 75
                }
            }

            Label { text: "From a website or app" }
            TextField {
                objectName: "filter-source"
                Accessible.name: "From a website or app"
                text: fields.source
                onTextEdited: fields.source = text
                ToolTip.text: "For example: gmail, slack, chatgpt or example.com. Only works when the source was saved with the download."
                ToolTip.visible: hovered
                Layout.fillWidth: true
            }

            KitSwitch {
                objectName: "filter-use-after"
                text: "Changed on or after"
                checked: fields.useAfter
                onToggled: fields.useAfter = checked
            }
            FilterDateField {
                objectName: "filter-after"
                Accessible.name: "Start date"
                visible: fields.useAfter
                day: fields.after
                onPicked: newDay => fields.after = newDay
            }

            KitSwitch {
                objectName: "filter-use-before"
                text: "Changed before"
                checked: fields.useBefore
                onToggled: fields.useBefore = checked
            }
            FilterDateField {
                objectName: "filter-before"
                Accessible.name: "End date (exclusive)"
                visible: fields.useBefore
                day: fields.before
                onPicked: newDay => fields.before = newDay
            }
        }

        Label {
            objectName: "filter-size-message"
            visible: !fields.validSize
            text: "Enter a size such as 5 or 1.5."
            font.pixelSize: Kit.callout
            color: Kit.warning
        }

        RowLayout {
            Button {
                objectName: "filter-clear"
                text: "Clear filters"
                Accessible.name: text
                onClicked: fields.clearFilters()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "filter-cancel"
                text: "Cancel"
                Accessible.name: text
                onClicked: sheet.library.editingFilters = false
            }
            Button {
                id: applyButton
                objectName: "filter-apply"
                text: "Apply"
                Accessible.name: text
                highlighted: true
                enabled: fields.validSize
                onClicked: sheet.apply()

                // A highlighted button's own focus border vanishes into its fill.
                FocusRing {
                    shown: applyButton.visualFocus
                }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.library.editingFilters = false
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible
        onActivated: sheet.apply()
    }
}
