pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One project: its name, its commands and the linked files the library holds, in library
// order. Removing a link leaves the file itself alone.
ColumnLayout {
    id: pane
    objectName: "project-detail"

    required property ProjectsController projects
    readonly property ProjectDetail detail: pane.projects.detail

    spacing: Kit.spacingBlock

    // What the project's last change did: a Trash from a linked file's menu, a rename, files
    // added. Told once its sheet has closed, where the keyboard is back on the page.
    FileActionOutcomeWatch {
        id: outcome
        model: AppContext.model
        followsEveryReview: true
    }
    property string outcomeToTell: ""
    Connections {
        target: pane.projects
        function onOutcomeTold(told: string) {
            pane.outcomeToTell = told;
            outcomeAfterSheet.restart();
        }
    }
    Timer {
        id: outcomeAfterSheet
        interval: 0
        onTriggered: outcome.tell(pane.outcomeToTell)
    }
    // It belongs to the project it was confirmed in.
    readonly property string outcomeProject: pane.projects.shownId
    onOutcomeProjectChanged: outcome.clear()

    // The linked files (or the button that chooses the first) held the keyboard and went: the
    // last file with a Trash from its menu, the button with the files it added. The keyboard
    // goes to what shows in their place.
    property bool filesHeldKeyboard: false
    function placeLostFocus(): bool {
        if (!pane.filesHeldKeyboard)
            return false;
        pane.filesHeldKeyboard = false;
        if (fileList.visible) {
            fileList.forceActiveFocus(Qt.TabFocusReason);
            return fileList.activeFocus;
        }
        if (!chooseFiles.visible)
            return false;
        Kit.placeKeyboard(chooseFiles);
        return chooseFiles.activeFocus;
    }
    // (A menu or a sheet over the page holds the keyboard for the file it opened from.)
    Connections {
        target: pane.Window.window
        function onActiveFocusItemChanged() {
            const holder = pane.Window.activeFocusItem;
            if (holder && holder.activeFocusOnTab && !Kit.inPopup(holder))
                pane.filesHeldKeyboard = Kit.holds(fileList, holder) || holder === chooseFiles;
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        Layout.topMargin: Kit.spacingLarge
        spacing: Kit.spacingBlock

        // One line, cut short: a name of any length leaves the project's actions in view. The
        // whole name is in the tooltip and in what a screen reader says.
        KitText {
            id: nameLine
            objectName: "project-detail-name"
            Layout.fillWidth: true
            text: pane.projects.shownName
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: pane.projects.shownName

            HoverHandler {
                id: nameHover
            }
            PlainToolTip {
                objectName: "project-detail-name-tip"
                visible: nameHover.hovered && nameLine.truncated
                text: pane.projects.shownName
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingRegular
            BorderedButton {
                objectName: "project-add-files"
                text: "Add files"
                prominent: true
                onClicked: pane.projects.addFilesToShown()
            }
            BorderedButton {
                objectName: "project-rename"
                text: "Rename"
                onClicked: pane.projects.renameShown()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "project-delete"
                text: "Delete"
                contentItem: KitText {
                    text: "Delete"
                    color: Kit.red
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: pane.projects.deleteShown()
            }
        }
        KitText {
            Layout.fillWidth: true
            text: "These are links to your files. Removing a link or deleting this project keeps the originals safe."
            wrapMode: Text.Wrap
            font.pixelSize: Kit.caption
            secondary: true
        }
        // Above the files, whatever the project shows: the last of them may have gone.
        FileActionOutcomeText {
            objectName: "project-action-outcome"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            watch: outcome
        }
    }

    // The first search for the linked files.
    ColumnLayout {
        objectName: "project-detail-finding"
        visible: pane.detail.state === ProjectDetail.Finding
        Layout.fillWidth: true
        Layout.fillHeight: true
        Item { Layout.fillHeight: true }
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            label: "Finding linked files…"
        }
        KitText {
            Layout.alignment: Qt.AlignHCenter
            text: "Finding linked files…"
            secondary: true
        }
        Item { Layout.fillHeight: true }
    }

    ColumnLayout {
        objectName: "project-detail-empty"
        visible: pane.detail.state === ProjectDetail.NoLinks
                 || pane.detail.state === ProjectDetail.Unavailable
                 || pane.detail.state === ProjectDetail.LibraryUnavailable
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: Kit.spacingBlock
        Item { Layout.fillHeight: true }
        EmptyLibraryState {
            Layout.fillWidth: true
            id: detailEmpty
            readonly property bool libraryUnavailable: pane.detail.state === ProjectDetail.LibraryUnavailable
            symbol: detailEmpty.libraryUnavailable ? UnavailableLibrary.symbol : "link"
            title: detailEmpty.libraryUnavailable ? UnavailableLibrary.title : pane.detail.emptyTitle
            message: detailEmpty.libraryUnavailable ? UnavailableLibrary.message : pane.detail.emptyMessage
            offersRebuild: detailEmpty.libraryUnavailable
            rebuildName: "project-rebuild-index"
        }
        BorderedButton {
            id: chooseFiles
            objectName: "project-choose-files"
            visible: pane.detail.state !== ProjectDetail.LibraryUnavailable
            Layout.alignment: Qt.AlignHCenter
            text: "Choose files from library"
            prominent: true
            onClicked: pane.projects.addFilesToShown()
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: Kit.spacingWide }
    }

    KitText {
        objectName: "project-missing-note"
        visible: pane.detail.state === ProjectDetail.Listing && text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        text: pane.detail.missingNote
        wrapMode: Text.Wrap
        font.pixelSize: Kit.caption
        secondary: true
    }

    ListView {
        id: fileList
        objectName: "project-files"
        visible: pane.detail.state === ProjectDetail.Listing
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        // The list clips its rows: room above the first and below the last keeps the ring of
        // the row the keyboard is on whole.
        topMargin: Kit.focusRingOutset
        bottomMargin: Kit.focusRingOutset
        // and, as the keyboard moves the current row, the view keeps that room around it at once.
        highlightRangeMode: ListView.ApplyRange
        highlightMoveDuration: 0
        preferredHighlightBegin: Kit.focusRingOutset
        preferredHighlightEnd: fileList.height - Kit.focusRingOutset
        model: pane.detail.files
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: "Linked files"
        ScrollBar.vertical: KitScrollBar { label: "Linked files" }
        KeyboardOnRows {
            view: fileList
        }

        // The list holds the keyboard: the arrows move between the files, Return opens one, the
        // Menu key and Shift+F10 open its menu.
        FileListKeys {
            id: keys
            view: fileList
            pageStep: Math.floor(fileList.height / (fileList.currentItem ? fileList.currentItem.height : 48))
        }
        Keys.onPressed: event => keys.press(event)

        delegate: RowLayout {
            id: linkRow
            required property int index
            required property string path
            required property string name
            required property string symbol
            required property double modifiedAt
            required property double byteCount

            width: fileList.width - Kit.spacingLarge * 2
            x: Kit.spacingLarge
            spacing: Kit.spacingCompact

            function open() { linkFile.open(); }
            function select() { linkFile.select(); }
            function showMenu() { linkFile.showMenu(); }
            // The Menu key and Shift+F10 on the row's Remove button open this file's menu.
            Keys.onPressed: event => {
                if (Kit.opensMenu(event.key, event.modifiers)) {
                    event.accepted = true;
                    linkRow.showMenu();
                }
            }

            // The list's current row is its file's, whatever its index as files come and go.
            readonly property bool current: linkRow.ListView.isCurrentItem
            // The row the keyboard is on takes the screen reader's focus as the ring reaches it.
            readonly property bool keyboardOn: linkRow.current && fileList.activeFocus
            onKeyboardOnChanged: {
                if (linkRow.keyboardOn)
                    KitAccessibility.announceCurrent(linkFile);
            }

            CompactFileRow {
                id: linkFile
                Layout.fillWidth: true
                path: linkRow.path
                name: linkRow.name
                size: linkRow.byteCount
                modifiedAt: linkRow.modifiedAt
                symbol: linkRow.symbol
                selected: linkRow.current
                accessibleFocused: linkRow.keyboardOn
                onClicked: keys.clicked(linkRow.index)

                FocusRing {
                    shown: linkRow.keyboardOn
                    cornerRadius: Kit.radiusControl
                }
            }
            PressButton {
                id: removeButton
                objectName: "project-remove-link"
                text: "Remove " + linkRow.name + " from project"
                focusRadius: Kit.radiusSheet
                implicitWidth: 24
                implicitHeight: 24
                onClicked: pane.projects.removeLink(linkRow.path)
                contentItem: SymbolIcon {
                    symbol: "minus.circle"
                    size: 14
                    color: AppPalette.secondaryText
                }
                PlainToolTip {
                    visible: removeButton.hovered
                    text: "Remove link from project"
                }
            }
        }
    }

    PagingFooter {
        visible: fileList.visible
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        Layout.bottomMargin: Kit.spacingMedium
        page: pane.detail.page
        identifier: "project-files-load-more"
    }
}
