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

    // The projects' submenu stands before the divider, and only while there are projects.
    property bool spacesShown: false

    // The item that had the keyboard focus gets it back when the menu closes (Escape included).
    property Item focusBeforeMenu: null
    onClosed: {
        const target = menu.focusBeforeMenu;
        menu.focusBeforeMenu = null;
        if (target && target.visible)
            target.forceActiveFocus();
    }

    // No entry is current yet: a screen reader is on the menu itself, named after the file.
    onOpened: KitAccessibility.popupOpened(menu)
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

    // Up in a menu that has no current entry yet selects its last entry, as Down selects its
    // first (the stock menu leaves Up without an answer until an entry is current).
    property Shortcut upFromNoEntry: Shortcut {
        sequence: "Up"
        enabled: menu.opened && menu.currentIndex < 0
        onActivated: {
            for (let i = menu.count - 1; i >= 0; --i) {
                const item = menu.itemAt(i);
                if (item && item.visible && item.enabled && item.focusPolicy !== Qt.NoFocus) {
                    menu.currentIndex = i;
                    return;
                }
            }
        }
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
        objectName: "file-menu-" + item.entryAction
        text: item.entryData ? item.entryData.label : ""
        symbol: item.entryData?.symbol ?? String()
        destructive: item.entryData !== null && item.entryData.destructive
        visible: item.entryData !== null
        enabled: item.entryData !== null && item.entryData.enabled
        height: visible ? implicitHeight : 0
        onTriggered: {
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
        topPadding: Kit.spacingTight
        bottomPadding: Kit.spacingTight
        contentItem: Rectangle {
            implicitHeight: 1
            color: AppPalette.border
        }
    }
    EntryItem { entryAction: "reviewTrash" }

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
