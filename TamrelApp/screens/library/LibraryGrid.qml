pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit
import Tamrel.views

// Tiles of the first page of files, as many columns as fit. The arrow keys move the current
// tile and select it, Return opens it, the Menu key and Shift+F10 open its menu.
GridView {
    id: grid
    objectName: "library-grid"
    required property LibraryController library

    // Asks the current tile to open its file or show its menu.
    signal openCurrent
    signal menuForCurrent

    // Set while a key moves the current tile: only the keyboard selects by moving it. A tile
    // that becomes current because the one before it left the list selects nothing.
    property bool movingByKey: false

    readonly property int columnCount: Math.max(1, Math.floor((width - 40 + 18) / (140 + 18)))
    leftMargin: Kit.spacingLarge
    rightMargin: Kit.spacingLarge
    topMargin: Kit.spacingLarge
    bottomMargin: Kit.spacingLarge
    clip: true
    cellWidth: Math.min(210 + 18, (width - 40) / columnCount)
    cellHeight: 155 + 32 + 16 + 30 + 22
    model: visible ? library.files : null
    ScrollBar.vertical: KitScrollBar {
        label: "Files"
        policy: ScrollBar.AlwaysOn
    }

    // One menu for every tile, pointed at the file clicked or, for the Menu key, at the current
    // tile: a page of tiles needs no menus up front.
    function showMenu(path: string) {
        fileMenu.path = path;
        fileMenu.popup();
    }

    FileContextMenu {
        id: fileMenu
        path: ""
        onTrashReviewOpening: grid.library.trashReviewOpening()
    }
    activeFocusOnTab: true
    keyNavigationEnabled: true
    // The keyboard enters the grid on the selected file, where the inspector already is, else
    // where it left.
    LibraryKeyboardPlace {
        view: grid
        library: grid.library
    }
    Accessible.role: Accessible.List
    Accessible.name: "Files"

    Keys.onReturnPressed: grid.openCurrent()
    Keys.onEnterPressed: grid.openCurrent()
    // Escape lets go of the selection, which closes the inspector.
    Keys.onEscapePressed: event => {
        event.accepted = grid.library.selectedFilePath.length > 0 || grid.library.selectedCount > 0;
        grid.library.clearSelection();
    }
    Keys.onPressed: event => {
        // Every key, Return and the grid's own arrows after this too, starts from the tiles as
        // they stand now: the tile that answers is the current one of the files listed now.
        Kit.currentRow(grid);
        if (Kit.movesCurrent(event.key)) {
            grid.movingByKey = true;
            Qt.callLater(() => grid.movingByKey = false);
            // Home and End, which the grid's own keys leave out, go to the first and last file;
            // Page Up and Page Down a screenful of rows back or on.
            let end = Kit.endIndex(event.key, grid.count);
            if (end < 0)
                end = Kit.pageIndex(event.key, grid.currentIndex, grid.count,
                                    grid.columnCount * Math.max(1, Math.floor(grid.height / grid.cellHeight)));
            if (end >= 0) {
                event.accepted = true;
                grid.currentIndex = end;
                grid.positionViewAtIndex(end, GridView.Contain);
            }
            return;
        }
        if (Kit.opensMenu(event.key, event.modifiers)) {
            event.accepted = true;
            grid.menuForCurrent();
        }
    }

    delegate: Item {
        id: cell
        required property string path
        required property string name
        required property string kindTitle
        required property string symbol
        required property string sizeText
        required property real size
        required property real modifiedAt
        required property bool selected
        required property int index
        width: grid.cellWidth
        height: grid.cellHeight

        readonly property bool current: cell.GridView.isCurrentItem
        readonly property string folderName: {
            const parts = cell.path.split("/").filter(part => part.length > 0);
            return parts.length > 1 ? parts[parts.length - 2] : "/";
        }
        // The tile the keyboard is on takes the screen reader's focus as the ring reaches it.
        readonly property bool keyboardOn: cell.current && grid.activeFocus
        onKeyboardOnChanged: {
            if (cell.keyboardOn)
                KitAccessibility.announceCurrent(tile);
        }
        // The keyboard's current tile is the selected one.
        onCurrentChanged: {
            if (cell.current && grid.movingByKey && grid.activeFocus && !cell.selected)
                grid.library.select(cell.path, false);
        }

        Connections {
            target: grid
            enabled: cell.current
            function onOpenCurrent() { FileOpener.open(cell.path); }
            function onMenuForCurrent() {
                fileMenu.path = cell.path;
                fileMenu.popup(tile, tile.width / 2, tile.height / 2);
            }
        }

        Rectangle {
            id: tile
            anchors.fill: parent
            anchors.margins: Kit.spacingCozy
            radius: Kit.radiusSheet
            color: cell.selected ? Kit.alpha(AppPalette.accent, 0.13) : "transparent"
            Accessible.role: Accessible.ListItem
            // The name, the folder that holds the file and its kind: two files of one name in
            // two folders sound different.
            Accessible.name: cell.name + ", " + cell.folderName + ", " + cell.kindTitle
            Accessible.selectable: true
            Accessible.selected: cell.selected
            readonly property bool accessibleFocused: cell.keyboardOn
            Accessible.onPressAction: FileOpener.open(cell.path)

            FocusRing {
                shown: cell.keyboardOn
                cornerRadius: tile.radius
            }

            Column {
                anchors.fill: parent
                anchors.margins: Kit.spacingCompact
                spacing: Kit.spacingRegular

                Rectangle {
                    width: parent.width
                    height: 155
                    radius: Kit.radiusField
                    color: Kit.alpha(Kit.quaternary, 0.35)
                    FileThumbnail {
                        anchors.fill: parent
                        path: cell.path
                        modifiedAt: cell.modifiedAt
                        byteCount: cell.size
                        symbol: cell.symbol
                        size: 140
                    }
                }
                KitText {
                    width: parent.width
                    height: 32
                    text: cell.name
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    font.weight: Font.Medium
                    color: AppPalette.text
                    maximumLineCount: 2
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignTop
                }
                KitText {
                    text: cell.sizeText
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
            }

            SymbolIcon {
                objectName: "library-tile-check"
                visible: grid.library.selectingFiles
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: Kit.spacingMedium
                symbol: cell.selected ? "checkmark.circle.fill" : "circle"
                size: 18
                color: AppPalette.accent
            }
        }

        // Over the whole cell, so a click between two tiles still lands on one. A double-click
        // opens the tile its first click landed on, whatever came under the pointer since (a page
        // that scrolled).
        FileMouseArea {
            anchors.fill: parent
            path: cell.path
            onClicked: mouse => {
                // A clicked tile takes the keyboard too, so the arrows go on from it.
                if (mouse.button === Qt.RightButton) {
                    Kit.focusByPointer(grid);
                    grid.showMenu(cell.path);
                    return;
                }
                // Chosen and made current before the grid takes the keyboard, so that the grid
                // enters on it: a reader hears the file clicked, never the tile the grid would
                // have entered on first. The grid stays where it is under the pointer.
                grid.library.select(cell.path, (mouse.modifiers & Qt.ControlModifier) !== 0);
                if (cell.selected)
                    Kit.currentByPointer(grid, cell.index);
                else
                    Kit.focusByPointer(grid);
            }
        }
    }
}
