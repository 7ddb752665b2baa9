pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.kit

// The menu of one file, wherever it is listed. Its entries are read from the model as it opens.
Menu {
    id: menu

    required property string path

    // Told just before the entry that opens a Trash review asks for the plan, so that the list
    // the menu belongs to can follow what the review moves.
    signal trashReviewOpening
    // Told as an entry is chosen, before it acts: its action ("open", "inspect", "reviewTrash"…).
    signal entryChosen(string action)

    objectName: "file-context-menu"
    // As wide as its longest entry, so that at a large desktop font no entry is cut, but never
    // wider than its window: an entry cut there still shows whole as a tooltip.
    readonly property real widthInWindow: menu.parent ? menu.parent.Window.width - 2 * Kit.spacingRegular : 0
    width: Kit.menuWidth(menu, menu.widthInWindow)
    topPadding: Kit.spacingNarrow
    bottomPadding: Kit.spacingNarrow
    // The submenu's own entry ("Add to space").
    delegate: FileMenuItem {}
    background: FileMenuBackground {}

    function entry(action: string): var {
        for (const candidate of actions.menuEntries)
            if (candidate.action === action)
                return candidate;
        return null;
    }

    // Whether a folder's menu offers its Trash review: where Tamrel can act on no folder (Quick
    // Search, whose matches include folders), the entry would only end in a refusal.
    property bool trashesFolders: true

    // The projects' submenu stands before the divider, and only while there are projects.
    property bool spacesShown: false

    // The item that had the keyboard focus gets it back when the menu closes (Escape included).
    property Item focusBeforeMenu: null
    onClosed: {
        // The toolkit keeps the entry that was current when the menu closed, unmarked, for the
        // next opening, where Up and Return would act on it: the menu lets go of it. Its list
        // of entries lets go of the focus too: taking it back first on the next opening, the
        // list would tell screen readers the focus is on the row the menu was made for (the
        // toolkit names the list's nearest accessible owner, the row or its list of files).
        menu.currentIndex = -1;
        if (menu.contentItem)
            menu.contentItem.focus = false;
        const target = menu.focusBeforeMenu;
        menu.focusBeforeMenu = null;
        if (target && target.visible)
            target.forceActiveFocus();
    }

    // Every opening starts on the first entry, as the keyboard opens a menu of the menu bar: the
    // arrows go on from it and a screen reader hears where it is.
    onOpened: {
        KitAccessibility.popupOpened(menu);
        menu.currentIndex = menu.firstEntry();
    }

    // Opens the menu over `item`, the row or tile of the file the keyboard is on.
    function popupOver(item: Item) {
        menu.popup(item, item.width / 2, item.height / 2);
    }

    // The index of the first and the last entry the keyboard can reach, -1 when there is none.
    function firstEntry(): int {
        for (let i = 0; i < menu.count; ++i)
            if (menu.reachable(i))
                return i;
        return -1;
    }
    function lastEntry(): int {
        for (let i = menu.count - 1; i >= 0; --i)
            if (menu.reachable(i))
                return i;
        return -1;
    }
    function reachable(index: int): bool {
        // Entries are menu items; the divider is none.
        const entry = menu.itemAt(index) as MenuItem;
        return entry !== null && entry.visible && entry.enabled && entry.focusPolicy !== Qt.NoFocus;
    }
    onAboutToShow: {
        // A screen reader hears whose menu opened: the file's name.
        KitAccessibility.namePopup(menu, menu.path.substring(menu.path.lastIndexOf("/") + 1));
        const window = menu.parent ? menu.parent.Window.window : null;
        menu.focusBeforeMenu = window ? window.activeFocusItem : null;
        actions.refresh();
        const wanted = menu.entry("addToSpace") !== null;
        if (wanted && !menu.spacesShown)
            menu.insertMenu(menu.count - 2, spacesMenu);
        else if (!wanted && menu.spacesShown)
            menu.removeMenu(spacesMenu);
        menu.spacesShown = wanted;
    }

    // The arrows go round, as in the desktop's menus: Up on the first entry (or with no entry
    // current) reaches the last, Down on the last the first. The stock menu stops at either end.
    property Shortcut upToLast: Shortcut {
        sequence: "Up"
        enabled: menu.opened && (menu.currentIndex < 0 || menu.currentIndex === menu.firstEntry())
        onActivated: menu.currentIndex = menu.lastEntry()
    }
    property Shortcut downToFirst: Shortcut {
        sequence: "Down"
        enabled: menu.opened && menu.currentIndex >= 0 && menu.currentIndex === menu.lastEntry()
        onActivated: menu.currentIndex = menu.firstEntry()
    }

    FileActions {
        id: actions
        model: AppContext.model
        path: menu.path
    }

    component EntryItem: FileMenuItem {
        id: item
        required property string entryAction
        readonly property var entryData: menu.entry(item.entryAction)
        readonly property bool offered: item.entryData !== null
                                        && (item.entryAction !== "reviewTrash"
                                            || menu.trashesFolders || !actions.isFolder)
        objectName: "file-menu-" + item.entryAction
        text: item.entryData ? item.entryData.label : ""
        symbol: item.entryData?.symbol ?? String()
        destructive: item.entryData !== null && item.entryData.destructive
        visible: item.offered
        enabled: item.offered && item.entryData.enabled
        height: visible ? implicitHeight : 0
        onTriggered: {
            menu.entryChosen(item.entryAction);
            if (item.entryAction === "reviewTrash")
                menu.trashReviewOpening();
            actions.trigger(item.entryAction);
        }
    }

    EntryItem { entryAction: "open" }
    EntryItem { entryAction: "reveal" }
    EntryItem { entryAction: "inspect" }
    EntryItem { entryAction: "copyPath" }
    EntryItem { entryAction: "copyText" }
    EntryItem { entryAction: "copySelectedText" }
    MenuSeparator {
        objectName: "file-menu-divider"
        visible: trashEntry.visible
        height: visible ? implicitHeight : 0
        topPadding: Kit.spacingTight
        bottomPadding: Kit.spacingTight
        contentItem: Rectangle {
            implicitHeight: 1
            color: AppPalette.border
        }
    }
    EntryItem {
        id: trashEntry
        entryAction: "reviewTrash"
    }

    property Menu spacesSubmenu: Menu {
        id: spacesMenu
        objectName: "file-menu-addToSpace"
        title: qsTr("Add to space")
        width: Kit.menuWidth(spacesMenu, menu.widthInWindow)
        topPadding: Kit.spacingNarrow
        bottomPadding: Kit.spacingNarrow
        background: FileMenuBackground {}

        Instantiator {
            model: menu.entry("addToSpace") ? menu.entry("addToSpace").submenu : []
            delegate: FileMenuItem {
                required property string modelData
                required property int index
                text: modelData
                onTriggered: actions.trigger("addToSpace", index)
            }
            onObjectAdded: (index, object) => spacesMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => spacesMenu.removeItem(object)
        }
    }
}
