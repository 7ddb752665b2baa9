import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A title of the window's menu bar: highlighted while its menu is open or under the pointer,
// never left highlighted after the menu closed.
MenuBarItem {
    id: entry

    readonly property bool open: entry.menu !== null && entry.menu.visible

    // Read as the title of a menu, not as another menu bar.
    readonly property int accessibleRole: Accessible.MenuItem

    // Qt's menu bar stays in its "a menu is open" mode when a menu closes while the pointer rests
    // on its title (Escape, a command's shortcut, the window closing) and takes the next click on
    // that title for one that closes the menu, so the menu opened only on a second click. A click
    // that finds its menu closed is therefore passed on once more when the menu bar left it closed.
    // A press that closes the open menu on its way to the title still counts as one on an open
    // menu: the closing and the press are one event.
    property bool openAtPress: false
    property bool closedInThisEvent: false
    onOpenChanged: {
        if (entry.open)
            return;
        entry.closedInThisEvent = true;
        closingSettled.restart();
    }
    onPressedChanged: {
        if (entry.pressed)
            entry.openAtPress = entry.open || entry.closedInThisEvent;
    }
    onTriggered: {
        if (!entry.openAtPress)
            clickSettled.restart();
    }
    // Qt's menu bar keeps its "a menu is open" mode when the menu closes while the pointer rests
    // on the title: the next title the pointer reaches is then only highlighted, and a click on
    // it closes a menu rather than opening one. A title that is not enabled at that moment lets
    // the menu bar leave that mode, so the next click on any title opens its menu.
    Connections {
        target: entry.menu
        function onAboutToHide() {
            if (!entry.hovered)
                return;
            entry.enabled = false;
            enableAgain.restart();
        }
    }
    Timer {
        id: enableAgain
        interval: 0
        onTriggered: entry.enabled = true
    }
    Timer {
        id: closingSettled
        interval: 0
        onTriggered: entry.closedInThisEvent = false
    }
    Timer {
        id: clickSettled
        interval: 0
        onTriggered: {
            if (entry.menu && !entry.menu.visible && !entry.openAtPress) {
                entry.openAtPress = true; // once
                entry.triggered();
            }
        }
    }

    objectName: "menu-bar-" + (entry.menu ? entry.menu.objectName : "")
    Accessible.name: entry.text
    contentItem: KitText {
        text: entry.text
        textFormat: Text.PlainText
        font.pixelSize: Kit.body
        color: entry.open ? AppPalette.onAccent : AppPalette.text
    }
    background: Rectangle {
        objectName: "menu-bar-entry-background"
        implicitWidth: 40
        implicitHeight: 28
        radius: Kit.radiusHint
        color: entry.open ? AppPalette.accent
                          : entry.hovered ? Kit.alpha(AppPalette.text, 0.08) : "transparent"
    }
}
