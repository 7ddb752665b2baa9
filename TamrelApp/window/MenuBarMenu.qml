import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// A menu of the window's menu bar: Left and Right on one of its commands ask for the menu beside
// it, as in every desktop's menu bar.
Menu {
    id: menu
    signal neighbourRequested(step: int)

    // The menu's commands and separators (a MenuEntries), made once `ready` is set: the window's
    // first frame shows the menu bar's titles alone, and the commands come right after it.
    property Component entries
    property bool ready: false
    property MenuEntries madeEntries: null

    function makeEntries() {
        if (!menu.ready || menu.madeEntries || !menu.entries)
            return;
        menu.madeEntries = menu.entries.createObject(menu) as MenuEntries;
        if (!menu.madeEntries)
            return;
        const entries = menu.madeEntries.entries;
        for (let index = 0; index < entries.length; ++index) {
            const entry = entries[index];
            const command = entry as Action;
            if (command)
                menu.addAction(command);
            else
                menu.addItem(entry as Item);
        }
    }
    onReadyChanged: menu.makeEntries()
    Component.onCompleted: menu.makeEntries()

    // As wide as its longest command, so that at a large desktop font a title never runs into
    // its shortcut.
    width: Kit.menuWidth(menu, 0)

    onAboutToShow: KitAccessibility.namePopup(menu, menu.title.replace("&", ""))

    delegate: MenuCommandItem {}
}
