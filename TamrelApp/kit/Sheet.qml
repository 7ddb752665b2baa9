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

    modal: true
    focus: true

    onTitleChanged: KitAccessibility.namePopup(sheet, sheet.title, sheet.description)
    onDescriptionChanged: KitAccessibility.namePopup(sheet, sheet.title, sheet.description)
    onAboutToShow: {
        KitAccessibility.namePopup(sheet, sheet.title, sheet.description);
        const window = sheet.parent ? sheet.parent.Window.window : null;
        sheet.returnFocus = window ? window.activeFocusItem : null;
    }
    onOpened: {
        if (sheet.initialFocus)
            sheet.initialFocus.forceActiveFocus(Qt.TabFocusReason);
    }
    onClosed: {
        const target = sheet.returnFocus;
        sheet.returnFocus = null;
        if (target && target.visible)
            target.forceActiveFocus();
    }
}
