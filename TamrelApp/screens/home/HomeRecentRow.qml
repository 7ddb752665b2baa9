import QtQml
import QtQuick
import Tamrel
import Tamrel.kit
import Tamrel.views

// A recently added file on the Home screen, as every compact file list shows one. A click shows it
// selected in the library; a double click opens it.
Item {
    id: row

    required property string path
    required property string name
    required property string symbol
    required property double modifiedAt
    required property double byteCount
    property bool showsDivider: false
    signal activated
    // Up, Down, Home or End: the list the row is in moves the keyboard.
    signal moveKey(int key)

    implicitHeight: file.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    Accessible.onPressAction: row.activated()
    Accessible.focusable: true
    // Tab reaches it; Return and Space activate it like a click.
    activeFocusOnTab: true
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()
    // The Menu key and Shift+F10 open the file's menu, as on every file the keyboard is on.
    Keys.onPressed: event => {
        if (Kit.opensMenu(event.key, event.modifiers)) {
            event.accepted = true;
            file.showMenu();
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down
                   || event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            event.accepted = true;
            row.moveKey(event.key);
        }
    }

    FocusRing {
        shown: row.activeFocus
        cornerRadius: Kit.radiusSheet
    }

    CompactFileRow {
        id: file
        anchors.fill: parent
        anchors.leftMargin: Kit.spacingMedium
        anchors.rightMargin: Kit.spacingForm
        path: row.path
        name: row.name
        symbol: row.symbol
        modifiedAt: row.modifiedAt
        size: row.byteCount
        handlesSelection: true
        // Clicked, the row takes the keyboard where it stands before it shows its file.
        onSelectRequested: {
            Kit.focusByPointer(row);
            row.activated();
        }
    }

    Rectangle {
        visible: row.showsDivider
        x: 54
        width: row.width - 54 - 18
        anchors.bottom: parent.bottom
        height: 1
        color: AppPalette.border
        opacity: 0.5
    }
}
