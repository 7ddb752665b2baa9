import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Asks for a file's new name; the model then plans the rename for review.
Popup {
    id: sheet

    required property FileDetailsController controller

    // Told just before the plan is asked for, so that the list beside the inspector can tell
    // what the review renames.
    signal reviewOpening

    objectName: "rename-sheet"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 460
    padding: Kit.spacingPage
    visible: sheet.controller.renaming
    closePolicy: Popup.CloseOnEscape
    onClosed: sheet.controller.cancelRename()
    onAboutToShow: KitAccessibility.namePopup(sheet, qsTr("Rename file"))
    // The name without its extension is selected, so typing replaces it and keeps the kind.
    onOpened: {
        field.forceActiveFocus();
        const dot = field.text.lastIndexOf(".");
        field.select(0, dot > 0 ? dot : field.text.length);
    }

    function submit() {
        if (!sheet.controller.canReviewRename)
            return;
        sheet.reviewOpening();
        sheet.controller.reviewRename();
    }

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        width: sheet.availableWidth
        spacing: Kit.spacingForm

        KitText {
            text: qsTr("Rename file")
            textFormat: Text.PlainText
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
            color: AppPalette.text
        }
        TextEdit {
            Layout.fillWidth: true
            text: sheet.controller.path
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            font.pixelSize: Kit.caption
            color: AppPalette.text
        }
        TextField {
            id: field
            objectName: "rename-field"
            Accessible.name: qsTr("New filename")
            Layout.fillWidth: true
            placeholderText: qsTr("New filename")
            text: sheet.controller.newName
            color: AppPalette.text
            placeholderTextColor: AppPalette.secondaryText
            onTextEdited: sheet.controller.newName = field.text
            background: Rectangle {
                implicitHeight: 30
                radius: Kit.radiusInput
                color: AppPalette.surface
                border.color: field.activeFocus ? AppPalette.accent : AppPalette.border
            }
            // Return asks for the plan, as the prominent button does.
            Keys.onReturnPressed: sheet.submit()
            Keys.onEnterPressed: sheet.submit()
        }
        RowLayout {
            Layout.fillWidth: true
            BorderedButton {
                objectName: "rename-cancel"
                text: qsTr("Cancel")
                onClicked: sheet.controller.cancelRename()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "rename-review"
                text: qsTr("Review rename")
                prominent: true
                enabled: sheet.controller.canReviewRename
                onClicked: sheet.submit()
            }
        }
    }
}
