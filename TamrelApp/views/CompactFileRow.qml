pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One file in a compact list: thumbnail, name, subtitle (or the containing folder's name) and
// size. A click selects the file (or asks the owner, when it handles selection itself), a double
// click opens it, a secondary click shows the file's menu.
Item {
    id: row

    required property string path
    required property string name
    property double size: 0
    property double modifiedAt: 0
    property string symbol: "doc"
    // Shown under the name; empty: the name of the folder holding the file.
    property string subtitle: ""
    // When true a click only emits selectRequested and leaves the model's selection alone.
    property bool handlesSelection: false
    // Whether the file is selected, for screen readers.
    property bool selected: false
    // Whether a list's keyboard is on the row, for screen readers (told by the list as it moves).
    property bool accessibleFocused: false

    // A row that stands alone, not in a list that moves a current row, takes the keyboard focus
    // itself: Return opens the file, Space selects it, the Menu key or Shift+F10 shows its menu.
    property bool takesFocus: false

    signal selectRequested()

    objectName: "compact-file-row"
    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight + 12
    Accessible.role: Accessible.ListItem
    // When the row's file did what the list is about (the timeline's date and time), if the
    // list shows it beside the row.
    property string spokenWhen: ""
    Accessible.name: row.name + ", " + subtitleText.text + ", "
                     + (row.spokenWhen.length > 0 ? row.spokenWhen + ", " : "") + sizeText.text
    Accessible.description: qsTr("Open file")
    Accessible.selectable: true
    Accessible.selected: row.selected
    Accessible.onPressAction: actions.open()
    Accessible.focusable: row.takesFocus
    activeFocusOnTab: row.takesFocus
    Keys.onReturnPressed: row.open()
    Keys.onEnterPressed: row.open()
    Keys.onSpacePressed: row.select()
    Keys.onPressed: event => {
        if (Kit.opensMenu(event.key, event.modifiers)) {
            event.accepted = true;
            row.showMenu();
        }
    }

    // A left click, after the row selected its file: a list whose rows take no focus of their
    // own moves its keyboard to the row clicked.
    signal clicked()

    // What the row's keys do, for a list that holds the keyboard for its rows.
    function open() {
        actions.open();
    }
    function select() {
        if (row.handlesSelection)
            row.selectRequested();
        else
            actions.select();
    }
    // Opens the file's menu over the row, as the Menu key does.
    function showMenu() {
        row.fileMenu().popupOver(row);
    }

    // The file's menu, made the first time it is asked for: a list of many rows would otherwise
    // build a whole menu for every row it shows.
    property FileContextMenu menu: null
    // Its menu is about to open a Trash review of the file.
    signal trashReviewOpening
    function fileMenu(): FileContextMenu {
        if (!row.menu)
            row.menu = menuComponent.createObject(row) as FileContextMenu;
        return row.menu;
    }

    FocusRing {
        shown: row.activeFocus
    }

    FileActions {
        id: actions
        model: AppContext.model
        path: row.path
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.topMargin: Kit.spacingSmall
        anchors.bottomMargin: Kit.spacingSmall
        spacing: Kit.spacingAmple

        FileThumbnail {
            path: row.path
            modifiedAt: row.modifiedAt
            byteCount: row.size
            symbol: row.symbol
            size: 34
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingTight

            KitText {
                objectName: "compact-file-row-name"
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
                color: AppPalette.text
            }
            KitText {
                id: subtitleText
                objectName: "compact-file-row-subtitle"
                Layout.fillWidth: true
                text: row.subtitle.length > 0 ? row.subtitle : actions.folderName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
        }

        KitText {
            id: sizeText
            objectName: "compact-file-row-size"
            // A flexible gap of at least 12 between the layout's own spacing on either side.
            Layout.leftMargin: 12 + layout.spacing
            text: DisplayFormat.bytes(row.size)
            textFormat: Text.PlainText
            font.pixelSize: Kit.caption
            color: AppPalette.secondaryText
        }
    }

    FileMouseArea {
        anchors.fill: parent
        path: row.path
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) {
                row.fileMenu().popup();
                return;
            }
            if (row.handlesSelection) {
                row.selectRequested();
            } else {
                actions.select();
            }
            // A row that takes the keyboard takes it from a click too, so Return and the Menu
            // key act on the file clicked rather than on whatever held the keyboard before; the
            // page stays where it is under the pointer.
            if (row.takesFocus)
                Kit.focusByPointer(row);
            row.clicked();
        }
    }

    Component {
        id: menuComponent

        FileContextMenu {
            path: row.path
            onTrashReviewOpening: row.trashReviewOpening()
        }
    }
}
