pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The vault's file choosers, sheets inside Tamrel's own window (another program would take the
// focus away and lock the vault): files to encrypt, or the folder and filename of a decrypted
// copy. Each answer carries the token of the request it answers; a lock closes the sheet.
Popup {
    id: chooser
    objectName: "vault-chooser"

    required property VaultModel vault
    readonly property int panel: chooser.vault ? chooser.vault.panel : VaultModel.None
    readonly property bool exporting: chooser.panel === VaultModel.ExportCopy
    property int token: 0
    property var chosen: []

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(600, (parent ? parent.width : 640) - 80)
    height: Math.min(560, (parent ? parent.height : 600) - 80)
    padding: Kit.spacingWide
    closePolicy: Popup.CloseOnEscape

    onPanelChanged: {
        if (chooser.panel === VaultModel.None) {
            chooser.close();
            return;
        }
        chooser.token = chooser.vault.panelToken;
        chooser.chosen = [];
        filename.text = chooser.vault.panelFilename;
        chooser.open();
    }
    onClosed: {
        if (chooser.vault && chooser.vault.panel !== VaultModel.None)
            chooser.vault.cancelPanel(chooser.token);
    }

    // The shown folder's subfolders, then (choosing files to add) its files.
    function entries(folders: list<string>, files: list<string>): var {
        const shown = [];
        for (let i = 0; i < folders.length; ++i)
            shown.push({ name: folders[i], folder: true });
        if (!chooser.exporting) {
            for (let i = 0; i < files.length; ++i)
                shown.push({ name: files[i], folder: false });
        }
        return shown;
    }
    function toggle(path: string) {
        const next = chooser.chosen.slice();
        const at = next.indexOf(path);
        if (at >= 0)
            next.splice(at, 1);
        else
            next.push(path);
        chooser.chosen = next;
    }
    function accept() {
        if (chooser.exporting)
            chooser.vault.answerExport(chooser.token, browser.chosenFolder, filename.text);
        else
            chooser.vault.answerImport(chooser.token, chooser.chosen);
    }

    FolderBrowser {
        id: browser
        objectName: "vault-chooser-browser"
    }

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kit.spacingMedium

        TitleText {
            Layout.fillWidth: true
            text: chooser.exporting ? "Export decrypted copy" : "Add encrypted copies"
        }
        CalloutText {
            Layout.fillWidth: true
            secondary: true
            wrapMode: Text.Wrap
            text: chooser.exporting
                ? "Choose where to save a readable copy. This copy will not need your vault password. Existing files are never replaced."
                : "Choose files of any type. Originals stay where they are. Zip folders before adding them."
        }
        RowLayout {
            Layout.fillWidth: true
            BorderedButton {
                objectName: "vault-chooser-up"
                text: "Up"
                enabled: !browser.atTop
                onClicked: browser.goUp()
            }
            CaptionText {
                objectName: "vault-chooser-folder"
                Layout.fillWidth: true
                text: browser.folder
                elide: Text.ElideMiddle
            }
        }
        ListView {
            id: list
            objectName: "vault-chooser-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            keyNavigationEnabled: true
            model: chooser.entries(browser.subfolders, browser.files)
            ScrollBar.vertical: KitScrollBar { label: "Folders and files" }
            Keys.onReturnPressed: list.activate(list.currentIndex)
            Keys.onSpacePressed: list.activate(list.currentIndex)
            function activate(index: int) {
                const entry = list.model[index];
                if (!entry)
                    return;
                if (entry.folder)
                    browser.enter(entry.name);
                else
                    chooser.toggle(browser.folder + "/" + entry.name);
            }
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                width: ListView.view.width
                readonly property string path: browser.folder + "/" + entry.modelData.name
                readonly property bool picked: chooser.chosen.indexOf(entry.path) >= 0
                highlighted: ListView.isCurrentItem || entry.picked
                Accessible.name: entry.modelData.name
                contentItem: RowLayout {
                    spacing: Kit.spacingSmall
                    SymbolIcon {
                        symbol: entry.modelData.folder ? "folder" : (entry.picked ? "checkmark.circle.fill" : "doc")
                        size: Kit.body
                        color: entry.picked ? AppPalette.accent : AppPalette.secondaryText
                    }
                    KitText {
                        Layout.fillWidth: true
                        text: entry.modelData.name
                        elide: Text.ElideMiddle
                    }
                }
                onClicked: {
                    list.currentIndex = entry.index;
                    list.activate(entry.index);
                }
            }
        }
        ColumnLayout {
            visible: chooser.exporting
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            CaptionText {
                text: "Filename"
            }
            TextField {
                id: filename
                objectName: "vault-export-filename"
                Accessible.name: "Export filename"
                Layout.preferredWidth: 360
                color: AppPalette.text
                background: Rectangle {
                    implicitHeight: 30
                    radius: Kit.radiusInput
                    color: AppPalette.surface
                    border.color: filename.activeFocus ? AppPalette.accent : AppPalette.border
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            BorderedButton {
                objectName: "vault-chooser-cancel"
                text: "Cancel"
                onClicked: chooser.close()
            }
            BorderedButton {
                objectName: "vault-chooser-accept"
                prominent: true
                text: chooser.exporting ? "Export here" : "Encrypt copies"
                enabled: chooser.exporting || chooser.chosen.length > 0
                onClicked: chooser.accept()
            }
        }
    }
}
