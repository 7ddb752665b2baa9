pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Parent folders on the left, the chosen folder's files on the right. In the files, the arrow keys
// move the current row and select it, Return opens it, the Menu key and Shift+F10 open its menu,
// Left goes back to the folders.
RowLayout {
    id: columns
    objectName: "library-columns"
    required property LibraryController library
    // The selected folder's files, which hold the keyboard.
    readonly property Item filesView: fileList
    spacing: 0

    // Shown again with their files (a search came back, another section was left), the columns
    // open the folder of the file selected meanwhile; a change of layout has the controller do so.
    onVisibleChanged: {
        if (columns.visible)
            columns.library.openSelectedFolder();
    }

    ColumnLayout {
        spacing: 0
        Layout.preferredWidth: 190
        Layout.minimumWidth: 150
        Layout.maximumWidth: 230
        Layout.fillHeight: true

        // The folders take the keyboard too: the arrows, Home and End move to a folder and show
        // its files, Return opens the folder the keyboard is on, and Right goes into its files
        // (Left comes back from them).
        ListView {
            id: folderList
            objectName: "library-folder-list"
            clip: true
            model: columns.visible ? columns.library.folders : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: KitScrollBar { label: "Folders" }
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Folders"
            Keys.onPressed: event => {
                Kit.currentRow(folderList);
                const end = Kit.endIndex(event.key, folderList.count);
                if (end >= 0) {
                    event.accepted = true;
                    folderList.currentIndex = end;
                    folderList.positionViewAtIndex(end, ListView.Contain);
                }
            }
            Keys.onRightPressed: event => {
                const folder = folderList.currentItem as ItemDelegate;
                if (folder !== null) {
                    if (!folder.highlighted)
                        folder.clicked();
                }
                event.accepted = folderList.enterFiles();
            }
            // The keyboard goes into the files of the folder open beside it. With nothing
            // selected (a folder the library does not list was chosen), the details name the
            // file it lands on, as they do the file the arrows move to.
            function enterFiles(): bool {
                if (fileList.count === 0)
                    return false;
                fileList.forceActiveFocus(Qt.TabFocusReason);
                const landed = filesPlace.currentPath();
                if (landed.length > 0 && columns.library.selectedCount === 0 && !columns.library.selectingFiles)
                    columns.library.select(landed, false);
                return true;
            }
            delegate: ItemDelegate {
                id: folderRow
                required property string path
                required property string name
                required property int index
                width: ListView.view.width
                readonly property bool current: folderRow.ListView.isCurrentItem
                // The keyboard enters on the chosen folder, and the folder it moves to is chosen.
                Component.onCompleted: {
                    if (folderRow.highlighted && !folderList.activeFocus)
                        folderList.currentIndex = folderRow.index;
                }
                onHighlightedChanged: {
                    if (folderRow.highlighted && !folderList.activeFocus)
                        folderList.currentIndex = folderRow.index;
                }
                onCurrentChanged: {
                    if (folderRow.current && folderList.activeFocus && !folderRow.highlighted)
                        columns.library.folder = folderRow.path;
                }
                FocusRing {
                    shown: folderRow.activeFocus
                    cornerRadius: 0
                    anchors.margins: Kit.focusRingWidth
                }
                highlighted: columns.library.folder === path
                text: name
                hoverEnabled: true
                PlainToolTip {
                    text: folderRow.path
                    visible: folderRow.hovered
                }
                Accessible.name: name
                contentItem: Row {
                    spacing: Kit.spacingSnug
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "folder"
                        size: 14
                        color: folderRow.highlighted ? AppPalette.onAccent : AppPalette.accent
                    }
                    KitText {
                        objectName: "library-folder-row-text"
                        anchors.verticalCenter: parent.verticalCenter
                        width: folderRow.availableWidth - 21
                        text: folderRow.text
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: Kit.body
                        color: folderRow.highlighted ? AppPalette.onAccent : AppPalette.text
                    }
                }
                // The theme's accent under the text colour made for it, in light and dark.
                background: Rectangle {
                    objectName: "library-folder-row-background"
                    implicitHeight: 36
                    color: folderRow.highlighted ? AppPalette.accent
                                                 : folderRow.hovered ? Kit.alpha(AppPalette.text, 0.06)
                                                                     : "transparent"
                }
                // A clicked folder takes the keyboard with its ring, as a clicked file does: the
                // keys go on from it, and no file's ring stays behind beside the details.
                onClicked: {
                    Kit.currentByPointer(folderList, folderRow.index);
                    columns.library.chooseFolder(folderRow.path);
                }
                // Return opens the folder the keyboard is on, as a click does; on the folder
                // already open, it goes into its files, as Return on a folder among the files
                // does.
                function open() {
                    if (folderRow.highlighted)
                        folderList.enterFiles();
                    else
                        folderRow.clicked();
                }
                Keys.onReturnPressed: folderRow.open()
                Keys.onEnterPressed: folderRow.open()
            }
        }

        LibraryDivider {
            visible: columns.library.showsLoadMoreFolders
            Layout.fillWidth: true
        }
        LibraryLinkButton {
            objectName: "library-load-more-folders"
            visible: columns.library.showsLoadMoreFolders
            text: "Load more folders"
            Layout.margins: Kit.spacingRegular
            onClicked: columns.library.loadMoreFolders()
        }
    }

    LibraryDivider {
        implicitWidth: 1
        Layout.fillHeight: true
    }

    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: 200

        ListView {
            id: fileList
            objectName: "library-folder-files"
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            // Named by the folder whose files it lists, or plainly while there is none.
            Accessible.name: {
                const folder = columns.library.activeFolder;
                const parts = folder.split("/").filter(part => part.length > 0);
                if (folder.length === 0)
                    return "Files";
                return "Files in " + (parts.length > 0 ? parts[parts.length - 1] : "/");
            }

            // Set while a key moves the current row: only the keyboard selects by moving it.
            property bool movingByKey: false

            LibraryKeyboardPlace {
                id: filesPlace
                view: fileList
                library: columns.library
                opensSelectedFolder: true
            }

            // Asks the current row to open its file or show its menu.
            signal openCurrent
            signal menuForCurrent

            // The current row's menu for the Menu key: the file the keyboard is on, which Return
            // opens too, whatever file was selected elsewhere (in another folder, another layout).
            FileContextMenu {
                id: keyMenu
                path: ""
                onTrashReviewOpening: columns.library.trashReviewOpening()
            }

            Keys.onReturnPressed: fileList.openCurrent()
            Keys.onEnterPressed: fileList.openCurrent()
            // Left goes back to the folders, on the folder whose files these are.
            Keys.onLeftPressed: event => {
                event.accepted = folderList.count > 0;
                if (event.accepted)
                    folderList.forceActiveFocus(Qt.TabFocusReason);
            }
            // Escape lets go of the selection, which closes the inspector.
            Keys.onEscapePressed: event => {
                event.accepted = columns.library.selectedFilePath.length > 0 || columns.library.selectedCount > 0;
                columns.library.clearSelection();
            }
            Keys.onPressed: event => {
                // Every key, Return and the list's own arrows after this too, starts from the
                // rows as they stand now: the row that answers is the current one of the files
                // listed now.
                Kit.currentRow(fileList);
                if (Kit.movesCurrent(event.key)) {
                    fileList.movingByKey = true;
                    Qt.callLater(() => fileList.movingByKey = false);
                    // Home and End, which the list's own keys leave out, go to the first and last
                    // file; Page Up and Page Down a screenful back or on.
                    let end = Kit.endIndex(event.key, fileList.count);
                    if (end < 0 && fileList.currentItem)
                        end = Kit.pageIndex(event.key, fileList.currentIndex, fileList.count,
                                            Math.floor(fileList.height / fileList.currentItem.height));
                    if (end >= 0) {
                        event.accepted = true;
                        fileList.currentIndex = end;
                        fileList.positionViewAtIndex(end, ListView.Contain);
                    }
                    return;
                }
                if (Kit.opensMenu(event.key, event.modifiers)) {
                    event.accepted = true;
                    fileList.menuForCurrent();
                }
            }

            model: columns.visible ? columns.library.folderFiles : null
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical: KitScrollBar { label: "Files" }
            delegate: Rectangle {
                id: fileRow
                required property string path
                required property string name
                required property string symbol
                required property real size
                required property real modifiedAt
                required property bool selected
                required property int index
                required property string kind
                width: ListView.view.width
                implicitHeight: compact.implicitHeight
                color: fileRow.selected ? Kit.alpha(AppPalette.accent, 0.13) : "transparent"

                readonly property bool current: fileRow.ListView.isCurrentItem
                // The row the keyboard is on takes the screen reader's focus as the ring reaches it.
                readonly property bool keyboardOn: fileRow.current && fileList.activeFocus
                onKeyboardOnChanged: {
                    if (fileRow.keyboardOn)
                        KitAccessibility.announceCurrent(compact);
                }
                // The keyboard's current row is the selected one.
                onCurrentChanged: {
                    if (fileRow.current && fileList.movingByKey && fileList.activeFocus && !fileRow.selected)
                        columns.library.select(fileRow.path, false);
                }

                Connections {
                    target: fileList
                    enabled: fileRow.current
                    // A folder opens here, as the next column: the desktop's opener is for files.
                    function onOpenCurrent() {
                        if (fileRow.kind === "folder")
                            columns.library.folder = fileRow.path;
                        else
                            FileOpener.open(fileRow.path);
                    }
                    function onMenuForCurrent() {
                        keyMenu.path = fileRow.path;
                        keyMenu.popup(fileRow, Kit.spacingPage, fileRow.height);
                    }
                }

                FocusRing {
                    shown: fileRow.keyboardOn
                    cornerRadius: 0
                    anchors.margins: Kit.focusRingWidth
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: Kit.spacingMedium
                    anchors.rightMargin: Kit.spacingMedium
                    spacing: Kit.spacingCompact
                    SymbolIcon {
                        objectName: "library-row-check"
                        visible: columns.library.selectingFiles
                        symbol: fileRow.selected ? "checkmark.circle.fill" : "circle"
                        size: 15
                        color: AppPalette.accent
                    }
                    CompactFileRow {
                        id: compact
                        Layout.fillWidth: true
                        path: fileRow.path
                        name: fileRow.name
                        size: fileRow.size
                        modifiedAt: fileRow.modifiedAt
                        symbol: fileRow.symbol
                        handlesSelection: true
                        onTrashReviewOpening: columns.library.trashReviewOpening()
                        selected: fileRow.selected
                        accessibleFocused: fileRow.keyboardOn
                        onSelectRequested: {
                            // A clicked row takes the keyboard too, so the arrows go on from it,
                            // where it stands under the pointer. Chosen and made current before
                            // the list takes the keyboard, so that the list enters on it: a reader
                            // hears the file clicked, never the row the list would have entered on.
                            columns.library.selectClicked(fileRow.path);
                            if (fileRow.selected)
                                Kit.currentByPointer(fileList, fileRow.index);
                            else
                                Kit.focusByPointer(fileList);
                        }
                    }
                }
            }
        }

        LibraryDivider { Layout.fillWidth: true }

        RowLayout {
            Layout.margins: Kit.spacingRegular
            Label {
                objectName: "library-folder-footer"
                text: columns.library.folderFooter
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
            Item { Layout.fillWidth: true }
            LibraryLinkButton {
                objectName: "library-load-more-files"
                visible: columns.library.showsLoadMoreFolderFiles
                text: "Load more files"
                onClicked: columns.library.loadMoreFolderFiles()
            }
        }
    }
}
