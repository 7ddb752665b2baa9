import QtQuick
import QtQuick.Controls
import Tamrel

// A modal sheet over the window: it takes the keyboard focus when it opens (on `initialFocus`
// when one is set, else on the sheet itself, so that keys never reach the page behind it) and
// gives the focus back to where it was when it closes. A screen reader reads it as a dialog named
// by its `title`.
Popup {
    id: sheet

    property string title
    property string description
    property Item initialFocus: null
    property Item returnFocus: null
    // The control that last had the keyboard focus while the sheet was closed: a button that
    // opens a sheet may be disabled by its own press and drop the focus before the sheet shows.
    property Item lastFocus: null

    modal: true
    focus: true

    Connections {
        target: !sheet.visible && sheet.parent ? sheet.parent.Window.window : null
        function onActiveFocusItemChanged() {
            const focused = sheet.controlWithKeyboard();
            if (focused)
                sheet.lastFocus = focused;
        }
    }
    // The control that has the keyboard: the item that has it, or the list that holds it for its
    // current row (a list's rows take the keyboard within it, and Tab reaches the list).
    function controlWithKeyboard(): Item {
        let control = sheet.parent ? sheet.parent.Window.activeFocusItem : null;
        while (control && !control.activeFocusOnTab)
            control = control.parent;
        return control;
    }

    // Whether `item` is still in the window: a row its list let go of (or the row's delegate
    // around it) is out of the window though not yet destroyed.
    function inWindow(item: Item): bool {
        const root = sheet.parent ? sheet.parent.Window.contentItem : null;
        let up = item;
        while (up && up !== root)
            up = up.parent;
        return root !== null && up === root;
    }

    onTitleChanged: KitAccessibility.namePopup(sheet, sheet.title, sheet.description)
    onDescriptionChanged: KitAccessibility.namePopup(sheet, sheet.title, sheet.description)
    onAboutToShow: {
        KitAccessibility.namePopup(sheet, sheet.title, sheet.description);
        const focused = sheet.parent ? sheet.parent.Window.activeFocusItem : null;
        const control = sheet.controlWithKeyboard();
        sheet.returnFocus = control ? control
                          : sheet.lastFocus && sheet.lastFocus.visible ? sheet.lastFocus : focused;
    }
    onOpened: {
        if (sheet.initialFocus)
            Kit.placeKeyboard(sheet.initialFocus);
        else
            KitAccessibility.popupOpened(sheet);
    }
    // The keyboard goes back before the popup hands it to the window's content, which would
    // otherwise hold it, nameless, for a moment. When the control it goes back to went while the
    // sheet was open (a file the sheet moved to the Trash), the window is asked to place it: it
    // has the page that held the keyboard place it, in one step.
    onAboutToHide: {
        const target = sheet.returnFocus;
        if (sheet.inWindow(target) && target.visible && target.enabled) {
            Kit.placeKeyboard(target);
            return;
        }
        const window = sheet.parent ? sheet.parent.Window.window : null;
        const placeName = "placeLostFocusInPage";
        const place = window ? window[placeName] : undefined;
        if (typeof place === "function")
            place.call(window);
    }
    // A control still disabled by the work the sheet stood for gets the focus once it settles.
    // The keyboard goes back as Tab would take it there, with the ring that shows where it is,
    // though the closing popup has handed it back already.
    onClosed: {
        const target = sheet.returnFocus;
        sheet.returnFocus = null;
        if (!sheet.inWindow(target))
            return;
        if (target.visible && target.enabled)
            Kit.placeKeyboard(target);
        else
            Qt.callLater(() => {
                if (target && target.visible && target.enabled)
                    Kit.placeKeyboard(target);
            });
    }
}
