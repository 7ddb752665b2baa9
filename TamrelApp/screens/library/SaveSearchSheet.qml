import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// "Save this search": a name for the current search.
Sheet {
    id: sheet
    objectName: "save-search-sheet"
    title: "Save this search"
    required property LibraryController library

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    padding: Kit.spacingPage
    initialFocus: nameField
    visible: library.saving
    onClosed: sheet.library.saving = false
    // The name offered is the search itself: selected, so that typing replaces it.
    onOpened: nameField.selectAll()

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Kit.spacingForm

        Label {
            text: sheet.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.title1
            font.weight: Font.DemiBold
        }
        // The search being saved; an empty one shows nothing a screen reader could reach.
        Label {
            visible: sheet.library.query.length > 0
            text: sheet.library.query
            textFormat: Text.PlainText
            opacity: 0.7
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        TextField {
            id: nameField
            objectName: "save-search-name"
            Accessible.name: "Search name"
            placeholderText: "Search name"
            text: sheet.library.saveName
            onTextEdited: sheet.library.saveName = text
            // Return saves, as the Save button does.
            onAccepted: {
                if (sheet.library.canSave)
                    sheet.library.saveSearch();
            }
            Layout.fillWidth: true
        }
        RowLayout {
            Button {
                id: cancelButton
                objectName: "save-search-cancel"
                Keys.onReturnPressed: cancelButton.clicked()
                Keys.onEnterPressed: cancelButton.clicked()
                text: "Cancel"
                Accessible.name: text
                onClicked: sheet.library.saving = false
            }
            Item { Layout.fillWidth: true }
            Button {
                id: saveButton
                objectName: "save-search-save"
                Keys.onReturnPressed: saveButton.clicked()
                Keys.onEnterPressed: saveButton.clicked()
                text: "Save"
                Accessible.name: text
                highlighted: true
                enabled: sheet.library.canSave
                onClicked: sheet.library.saveSearch()

                // A highlighted button's own focus border vanishes into its fill.
                FocusRing {
                    shown: saveButton.visualFocus
                }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.library.saving = false
    }
}
