import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Asks for a project's name, to create a project or to rename one. The controller trims the name
// and refuses a blank one; Return in the field saves like the button, Escape cancels.
Sheet {
    id: sheet
    objectName: "project-name-sheet"

    required property ProjectsController projects

    title: sheet.projects.sheets.title
    description: sheet.projects.sheets.subtitle
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 440
    padding: Kit.spacingPage
    closePolicy: Popup.NoAutoClose
    initialFocus: field
    visible: sheet.projects.sheets.sheet === ProjectSheets.RenameSheet
             || sheet.projects.sheets.sheet === ProjectSheets.CreateSheet

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        width: sheet.availableWidth
        spacing: Kit.spacingForm

        KitText {
            objectName: "project-name-title"
            Layout.fillWidth: true
            text: sheet.projects.sheets.title
            wrapMode: Text.Wrap
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
        }
        KitText {
            objectName: "project-name-subtitle"
            Layout.fillWidth: true
            text: sheet.projects.sheets.subtitle
            wrapMode: Text.Wrap
            secondary: true
        }
        TextField {
            id: field
            objectName: "project-name"
            Accessible.name: "Project name"
            Layout.fillWidth: true
            placeholderText: "Project name"
            text: sheet.projects.sheets.name
            color: AppPalette.text
            placeholderTextColor: AppPalette.secondaryText
            onTextEdited: sheet.projects.sheets.name = field.text
            onAccepted: sheet.projects.commitName()
            background: Rectangle {
                implicitHeight: 30
                radius: Kit.radiusInput
                color: AppPalette.surface
                border.color: field.activeFocus ? AppPalette.accent : AppPalette.border
                border.width: field.activeFocus ? 2 : 1
            }
        }
        RowLayout {
            Layout.fillWidth: true
            BorderedButton {
                objectName: "project-name-cancel"
                text: "Cancel"
                onClicked: sheet.projects.closeSheet()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "project-save-name"
                text: sheet.projects.sheets.saveTitle
                prominent: true
                enabled: sheet.projects.sheets.canSaveName
                onClicked: sheet.projects.commitName()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.projects.closeSheet()
    }
}
