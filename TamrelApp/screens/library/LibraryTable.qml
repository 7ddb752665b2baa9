pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// A table of the first page of files under fixed column titles: click, Ctrl-click, Shift-click
// and the arrow keys write the selection; Return opens the selected file, the Menu key and
// Shift+F10 open its menu.
ColumnLayout {
    id: frame
    objectName: "library-table"
    required property LibraryController library
    // The rows, which hold the keyboard.
    readonly property Item rows: table
    spacing: 0

    // Column widths grow with the text size, so that larger fonts never make columns collide.
    readonly property int nameMinimumWidth: Kit.scaled(170)
    readonly property int kindWidth: Kit.scaled(80)
    readonly property int sizeWidth: Kit.scaled(80)
    readonly property int modifiedWidth: Kit.scaled(110)

    // Above the rows rather than a view header, which scrolls away with the first row.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 28
        color: AppPalette.background
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Kit.spacingMedium
            anchors.rightMargin: Kit.spacingMedium
            spacing: Kit.spacingCompact
            Label { text: "Name"; font.weight: Font.DemiBold; Layout.fillWidth: true; Layout.minimumWidth: frame.nameMinimumWidth }
            Label { text: "Kind"; font.weight: Font.DemiBold; Layout.preferredWidth: frame.kindWidth }
            Label { text: "Size"; font.weight: Font.DemiBold; Layout.preferredWidth: frame.sizeWidth }
            Label { text: "Modified"; font.weight: Font.DemiBold; Layout.preferredWidth: frame.modifiedWidth }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: AppPalette.border
        }
    }

    // The row the keyboard is on (a row of the table's delegate, which QML cannot name).
    readonly property var keyboardRow: table.currentItem
    // The file Return and the Menu key act on: the selected one; with nothing selected, the one
    // the keyboard is on (where a Trash left it, on the file that took the moved one's place),
    // which is the file a reader was told.
    readonly property string keyPath: frame.library.selectedFilePath.length > 0
                                      ? frame.library.selectedFilePath
                                      : frame.library.selectedCount > 0 ? ""
                                      : frame.keyboardRow ? frame.keyboardRow.path : ""

    function openSelected() {
        // The keyboard's row as the rows stand now, which `keyPath` follows.
        Kit.currentRow(table);
        if (frame.keyPath.length > 0)
            FileOpener.open(frame.keyPath);
    }

    function showMenu() {
        const current = Kit.currentRow(table);
        if (frame.keyPath.length === 0)
            return;
        // Over the row the keyboard is on, where the eye is.
        menu.popupOver(current ? current : table);
    }

    // The menu of the file the keys act on, for the Menu key.
    FileContextMenu {
        id: menu
        path: frame.keyPath
        onTrashReviewOpening: frame.library.trashReviewOpening()
    }

    ListView {
        id: table
        objectName: "library-table-rows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        focus: true
        activeFocusOnTab: true
        model: frame.visible ? frame.library.files : null
        // No row is the keyboard's until an arrow or a click reaches one, or the keyboard enters
        // on the selected file or where it left.
        currentIndex: -1
        LibraryKeyboardPlace {
            view: table
            library: frame.library
            startsOnNoRow: true
        }

        ScrollBar.vertical: KitScrollBar { label: "Files" }

        Accessible.role: Accessible.Table
        Accessible.name: "Files"

        // The row the keyboard is on is the list's current row, which holds the focus.
        function move(delta: int, shift: bool) {
            const current = frame.library.tableMove(delta, shift);
            if (current >= 0)
                table.currentIndex = current;
        }
        Keys.onUpPressed: event => table.move(-1, (event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onDownPressed: event => table.move(1, (event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onReturnPressed: frame.openSelected()
        Keys.onEnterPressed: frame.openSelected()
        // Escape lets go of the selection, which closes the inspector.
        Keys.onEscapePressed: event => {
            event.accepted = frame.library.selectedFilePath.length > 0 || frame.library.selectedCount > 0;
            frame.library.clearSelection();
        }
        Keys.onPressed: event => {
            // Every key, the ones handled below too, starts from the rows as they stand now.
            Kit.currentRow(table);
            // Home and End go to the first and last file, as in the other layouts; Page Up and
            // Page Down a screenful of rows back or on.
            let end = Kit.endIndex(event.key, table.count);
            if (end < 0)
                end = Kit.pageIndex(event.key, table.currentIndex, table.count,
                                    Math.floor(table.height / (table.currentItem ? table.currentItem.height : 40)));
            if (end >= 0) {
                event.accepted = true;
                const current = frame.library.tableMoveTo(end, (event.modifiers & Qt.ShiftModifier) !== 0);
                if (current >= 0) {
                    table.currentIndex = current;
                    table.positionViewAtIndex(current, ListView.Contain);
                }
                return;
            }
            if (Kit.opensMenu(event.key, event.modifiers)) {
                event.accepted = true;
                frame.showMenu();
            }
        }

        FocusRing {
            shown: table.activeFocus && frame.keyPath.length === 0
            cornerRadius: 0
            anchors.margins: Kit.focusRingWidth
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property string path
            required property string name
            required property string kindTitle
            required property string symbol
            required property string sizeText
            required property string modifiedText
            required property real size
            required property real modifiedAt
            required property bool selected
            width: table.width
            height: 38
            color: selected ? AppPalette.accent
                            : index % 2 ? table.palette.alternateBase : table.palette.base
            // The row the keyboard is on takes the screen reader's focus as it reaches it.
            readonly property bool keyboardOn: row.ListView.isCurrentItem && table.activeFocus
            onKeyboardOnChanged: {
                if (row.keyboardOn)
                    KitAccessibility.announceCurrent(rowElement);
            }

            // What a screen reader reads of the row. The list hands its current row the keyboard
            // focus, and an element that takes the focus is announced by Qt Quick too, but not
            // every time: the row's element sits beside the item that takes it, and is announced
            // once, by the kit.
            Item {
                id: rowElement
                objectName: "library-table-row"
                anchors.fill: parent
                Accessible.role: Accessible.Row
                Accessible.name: row.name + ", " + row.kindTitle + ", " + row.sizeText + ", " + row.modifiedText
                Accessible.selectable: true
                Accessible.selected: row.selected
                readonly property bool accessibleFocused: row.keyboardOn
                Accessible.onPressAction: FileOpener.open(row.path)
            }

            // The keyboard sits on the selected rows, or with nothing selected on its own row.
            FocusRing {
                shown: table.activeFocus
                       && (row.selected || (row.keyboardOn && frame.library.selectedCount === 0))
                cornerRadius: 0
                anchors.margins: Kit.focusRingWidth
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Kit.spacingMedium
                anchors.rightMargin: Kit.spacingMedium
                spacing: Kit.spacingCompact
                RowLayout {
                    spacing: Kit.spacingRegular
                    Layout.fillWidth: true
                    Layout.minimumWidth: frame.nameMinimumWidth
                    FileThumbnail {
                        path: row.path
                        modifiedAt: row.modifiedAt
                        byteCount: row.size
                        symbol: row.symbol
                        size: 30
                        symbolColor: row.selected ? AppPalette.onAccent : AppPalette.accent
                    }
                    Label {
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.selected ? AppPalette.onAccent : table.palette.text
                        Layout.fillWidth: true
                    }
                }
                Label {
                    text: row.kindTitle
                    textFormat: Text.PlainText
                    opacity: row.selected ? 1 : 0.7
                    color: row.selected ? AppPalette.onAccent : table.palette.text
                    Layout.preferredWidth: frame.kindWidth
                }
                Label {
                    text: row.sizeText
                    textFormat: Text.PlainText
                    opacity: row.selected ? 1 : 0.7
                    color: row.selected ? AppPalette.onAccent : table.palette.text
                    Layout.preferredWidth: frame.sizeWidth
                }
                Label {
                    text: row.modifiedText
                    textFormat: Text.PlainText
                    opacity: row.selected ? 1 : 0.7
                    color: row.selected ? AppPalette.onAccent : table.palette.text
                    Layout.preferredWidth: frame.modifiedWidth
                }
            }

            FileMouseArea {
                anchors.fill: parent
                path: row.path
                onClicked: mouse => {
                    if (mouse.button === Qt.RightButton) {
                        Kit.focusByPointer(table);
                        fileMenu.path = row.path;
                        fileMenu.popup();
                        return;
                    }
                    frame.library.tableClick(row.index, (mouse.modifiers & Qt.ControlModifier) !== 0,
                                             (mouse.modifiers & Qt.ShiftModifier) !== 0);
                    // The row clicked is the keyboard's, where it stands under the pointer.
                    Kit.currentByPointer(table, row.index);
                }
            }
        }
    }

    // The same menu as the other layouts, pointed at the row clicked.
    FileContextMenu {
        id: fileMenu
        path: ""
        onTrashReviewOpening: frame.library.trashReviewOpening()
    }
}
