import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// Asks for a file's new name; the model then plans the rename for review.
Popup {
    id: sheet

    required property FileDetailsController controller

    objectName: "rename-sheet"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 460
    padding: 28
    visible: sheet.controller.renaming
    closePolicy: Popup.CloseOnEscape
    onClosed: sheet.controller.cancelRename()

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: 12
    }

    ColumnLayout {
        width: sheet.availableWidth
        spacing: 18

        Text {
            text: qsTr("Rename file")
            textFormat: Text.PlainText
            font.pixelSize: 20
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
            font.pixelSize: 11
            color: AppPalette.secondaryText
        }
        TextField {
            id: field
            objectName: "rename-field"
            Layout.fillWidth: true
            placeholderText: qsTr("New filename")
            text: sheet.controller.newName
            onTextEdited: sheet.controller.newName = field.text
            // Return does nothing: only the button asks for a plan.
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "rename-cancel"
                text: qsTr("Cancel")
                onClicked: sheet.controller.cancelRename()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "rename-review"
                text: qsTr("Review rename")
                highlighted: true
                enabled: sheet.controller.canReviewRename
                onClicked: sheet.controller.reviewRename()
            }
        }
    }
}
