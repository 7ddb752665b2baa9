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
//
// The list behaves as the folder chooser does: one click marks a row, a double click or Return
// opens a folder. Nothing is marked when a folder is shown, and each opening reads the folder
// anew. A copy goes into the marked folder, or into the shown one when none is marked, and the
// button says which. Choosing files, a click or Space ticks a file, and the ticks stay while the
// user goes through other folders.
Sheet {
    id: chooser
    objectName: "vault-chooser"

    required property VaultModel vault
    required property VaultController controller
    readonly property int panel: chooser.vault ? chooser.vault.panel : VaultModel.None
    readonly property bool exporting: chooser.panel === VaultModel.ExportCopy
    property int token: 0
    property var chosen: []
    // The row the keyboard and the last click are on; -1 when none is.
    property int cursor: -1
    readonly property var cursorEntry: chooser.cursor >= 0 && chooser.cursor < list.count
        ? list.model[chooser.cursor] : null
    // The subfolder a copy goes into, empty for the shown folder.
    readonly property string markedFolder: chooser.exporting ? browser.marked : ""
    // New Folder: whether its name is being typed, and why the last one could not be made.
    property bool naming: false
    property string folderError

    title: chooser.exporting ? "Export decrypted copy" : "Add encrypted copies"
    description: chooser.exporting
        ? "Choose where to save a readable copy. This copy will not need your vault password. Existing files are never replaced."
        : "Choose files of any type. Originals stay where they are. Zip folders before adding them."
    initialFocus: listFrame

    anchors.centerIn: Overlay.overlay
    width: Math.min(600, (parent ? parent.width : 640) - 80)
    height: Math.min(600, (parent ? parent.height : 640) - 80)
    padding: Kit.spacingWide
    closePolicy: Popup.CloseOnEscape

    onPanelChanged: {
        if (chooser.panel === VaultModel.None) {
            chooser.close();
            return;
        }
        chooser.token = chooser.vault.panelToken;
        chooser.chosen = [];
        chooser.naming = false;
        chooser.folderError = "";
        filename.text = chooser.vault.panelFilename;
        // A fresh listing of the folder shown last: folders and files may have come and gone.
        chooser.reread();
        chooser.cursor = -1;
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
    function reread() {
        const shown = browser.folder;
        browser.folder = shown;
    }
    function pathOf(name: string): string {
        return browser.folder === "/" ? "/" + name : browser.folder + "/" + name;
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
    // Puts the cursor on row `index` (-1: none); exporting, a folder under it is the destination.
    function setCursor(index: int) {
        chooser.cursor = index;
        const entry = chooser.cursorEntry;
        if (chooser.exporting)
            browser.marked = entry && entry.folder ? entry.name : "";
    }
    function moveCursor(step: int) {
        if (list.count === 0)
            return;
        const next = chooser.cursor < 0 ? 0 : Math.max(0, Math.min(list.count - 1, chooser.cursor + step));
        chooser.setCursor(next);
        list.positionViewAtIndex(next, ListView.Contain);
        // The keyboard stays on the list: say which row it is on now.
        KitAccessibility.announceCurrent(list.itemAtIndex(next));
    }
    // A click: marks the row, or clears the mark of a marked folder; ticks or unticks a file.
    function clickRow(index: int) {
        const entry = list.model[index];
        if (!entry)
            return;
        if (entry.folder) {
            chooser.setCursor(chooser.cursor === index ? -1 : index);
            return;
        }
        chooser.setCursor(index);
        chooser.toggle(chooser.pathOf(entry.name));
    }
    // A double click or Return: opens a folder, ticks or unticks a file.
    function openRow(index: int) {
        const entry = list.model[index];
        if (!entry)
            return;
        if (entry.folder)
            browser.enter(entry.name);
        else
            chooser.toggle(chooser.pathOf(entry.name));
    }
    // Return: as a double click on the current row. Choosing files, a folder opened so has its
    // first row current, where the keyboard goes on; exporting, a current row would be the
    // destination, so the reader hears the list of the opened folder instead.
    function openCurrent() {
        const shown = browser.folder;
        chooser.openRow(chooser.cursor);
        if (browser.folder === shown)
            return;
        if (chooser.exporting || list.count === 0) {
            KitAccessibility.announceCurrent(listFrame);
            return;
        }
        list.forceLayout();
        chooser.moveCursor(0);
    }
    function accept() {
        if (chooser.exporting)
            chooser.vault.answerExport(chooser.token, browser.chosenFolder, filename.text);
        else
            chooser.vault.answerImport(chooser.token, chooser.chosen);
    }

    // Making a folder where the copy goes.
    function startNaming() {
        chooser.folderError = "";
        chooser.naming = true;
        folderName.text = "New Folder";
        folderName.selectAll();
        folderName.forceActiveFocus(Qt.TabFocusReason);
    }
    function stopNaming() {
        chooser.naming = false;
        chooser.folderError = "";
        listFrame.forceActiveFocus(Qt.TabFocusReason);
    }
    function makeFolder() {
        const name = folderName.text;
        const failure = chooser.controller.createFolder(browser.folder, name);
        if (failure.length > 0) {
            chooser.folderError = failure;
            return;
        }
        chooser.reread();
        chooser.stopNaming();
        for (let i = 0; i < list.count; ++i) {
            if (list.model[i].folder && list.model[i].name === name) {
                chooser.setCursor(i);
                list.positionViewAtIndex(i, ListView.Contain);
                break;
            }
        }
    }

    FolderBrowser {
        id: browser
        objectName: "vault-chooser-browser"
        onFolderChanged: chooser.cursor = -1
        onMarkedChanged: {
            if (chooser.exporting && browser.marked.length === 0)
                chooser.cursor = -1;
        }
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
            objectName: "vault-chooser-title"
            Layout.fillWidth: true
            text: chooser.title
        }
        CalloutText {
            Layout.fillWidth: true
            secondary: true
            wrapMode: Text.Wrap
            text: chooser.description
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            BorderedButton {
                objectName: "vault-chooser-up"
                text: "Up"
                enabled: !browser.atTop
                Accessible.name: "Enclosing folder"
                onClicked: browser.goUp()
            }
            CaptionText {
                objectName: "vault-chooser-folder"
                Layout.fillWidth: true
                text: browser.folder
                elide: Text.ElideMiddle
            }
            BorderedButton {
                objectName: "vault-chooser-new-folder"
                visible: chooser.exporting
                text: "New Folder"
                onClicked: chooser.startNaming()
            }
        }
        RowLayout {
            objectName: "vault-chooser-naming"
            visible: chooser.naming
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            KitTextField {
                id: folderName
                objectName: "vault-chooser-new-folder-name"
                Layout.fillWidth: true
                accessibleName: "New folder name"
                onAccepted: chooser.makeFolder()
                Keys.onEscapePressed: chooser.stopNaming()
            }
            BorderedButton {
                objectName: "vault-chooser-create-folder"
                text: "Create"
                onClicked: chooser.makeFolder()
            }
            BorderedButton {
                objectName: "vault-chooser-cancel-folder"
                text: "Cancel"
                Accessible.name: "Cancel new folder"
                onClicked: chooser.stopNaming()
            }
        }
        CaptionText {
            objectName: "vault-chooser-folder-error"
            visible: chooser.naming && chooser.folderError.length > 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Kit.red
            text: chooser.folderError
        }

        // The keyboard's stop for the list: it holds the focus itself, so that no row of the view
        // takes it (a view hands its focus to a current row of its own choosing).
        Rectangle {
            id: listFrame
            objectName: "vault-chooser-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Kit.radiusPanel
            color: "transparent"
            border.color: AppPalette.border
            focus: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: chooser.exporting ? "Folders" : "Folders and files"
            Keys.onUpPressed: chooser.moveCursor(-1)
            Keys.onDownPressed: chooser.moveCursor(1)
            Keys.onReturnPressed: chooser.openCurrent()
            Keys.onEnterPressed: chooser.openCurrent()
            Keys.onSpacePressed: {
                const entry = chooser.cursorEntry;
                if (entry && !entry.folder)
                    chooser.toggle(chooser.pathOf(entry.name));
            }

            FocusRing {
                shown: listFrame.activeFocus
                cornerRadius: Kit.radiusPanel
            }

            ListView {
                id: list
                objectName: "vault-chooser-rows"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                // The chooser keeps its own cursor: the view's would mark its first row.
                keyNavigationEnabled: false
                currentIndex: -1
                model: chooser.entries(browser.subfolders, browser.files)
                ScrollBar.vertical: KitScrollBar { label: chooser.exporting ? "Folders" : "Folders and files" }

                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool folder: entry.modelData.folder
                    readonly property string path: chooser.pathOf(entry.modelData.name)
                    readonly property bool current: chooser.cursor === entry.index
                    readonly property bool picked: !entry.folder && chooser.chosen.indexOf(entry.path) >= 0
                    // A file is a choice a screen reader says as checked or not; a folder is not.
                    readonly property var accessibleChecked: entry.folder ? undefined : entry.picked
                    objectName: "vault-chooser-entry-" + entry.modelData.name
                    width: ListView.view.width
                    height: 30
                    color: entry.current ? AppPalette.accent : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: entry.modelData.name
                    Accessible.selected: entry.current
                    // Told once the state a reader asks for has changed, not as `picked` does.
                    onAccessibleCheckedChanged: KitAccessibility.checkedChanged(entry)

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Kit.spacingRegular
                        anchors.rightMargin: Kit.spacingRegular
                        spacing: Kit.spacingCompact
                        SymbolIcon {
                            symbol: entry.folder ? "folder" : (entry.picked ? "checkmark.circle.fill" : "doc")
                            size: 14
                            color: entry.current ? AppPalette.onAccent
                                : entry.picked || entry.folder ? AppPalette.accent : AppPalette.secondaryText
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entry.modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: Kit.body
                            color: entry.current ? AppPalette.onAccent : AppPalette.text
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            listFrame.forceActiveFocus(Qt.MouseFocusReason);
                            chooser.clickRow(entry.index);
                        }
                        onDoubleClicked: {
                            if (entry.folder)
                                chooser.openRow(entry.index);
                        }
                    }
                }
            }

            CaptionText {
                anchors.centerIn: parent
                visible: list.count === 0
                secondary: true
                text: chooser.exporting ? "No folders inside" : "No folders or files inside"
            }
        }

        CaptionText {
            objectName: "vault-chooser-destination"
            visible: chooser.exporting
            Layout.fillWidth: true
            secondary: true
            elide: Text.ElideMiddle
            text: "Saves into " + browser.chosenFolder
        }

        ColumnLayout {
            visible: chooser.exporting
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            CaptionText {
                text: "Filename"
            }
            KitTextField {
                id: filename
                objectName: "vault-export-filename"
                accessibleName: "Export filename"
                Layout.preferredWidth: 360
            }
            // A refused export (a name already taken, say) is said here, beside the name.
            CaptionText {
                id: exportError
                objectName: "vault-chooser-export-error"
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Kit.red
                text: chooser.vault ? chooser.vault.panelError : ""
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                onTextChanged: {
                    if (exportError.text.length > 0)
                        KitAccessibility.alert(exportError);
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
                text: !chooser.exporting ? "Encrypt copies"
                    : chooser.markedFolder.length > 0 ? "Export to \u201c" + chooser.markedFolder + "\u201d"
                    : "Export here"
                enabled: (chooser.exporting || chooser.chosen.length > 0)
                    && !(chooser.vault && chooser.vault.busy)
                onClicked: chooser.accept()
            }
        }
    }
}
