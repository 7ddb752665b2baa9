import QtQuick

// Keeps the keyboard on the rows of a list as they come and go: a Repeater's rows, or a ListView's
// or GridView's current row. Rows arrive as edits and are told apart by their `path`, so rows that
// stay keep their items: the keyboard stays on its row and a reader hears nothing. A row that
// leaves with the keyboard hands it, before it goes, to the row that takes its place (the one
// before it when it was the last): the keyboard never falls back to the list or the page, and the
// reader hears the one file it lands on. A Repeater's row that offers `takeKeyboard()` is given
// the keyboard through it. `key` names the Repeater's row that holds or last held the keyboard,
// where Tab enters a list that is one stop.
QtObject {
    id: keyboard

    // One of the two; a ListView and a GridView share no type QML can name.
    property Repeater repeater: null
    property var view: null

    // The path of the keyboard's row; empty before the keyboard has been on one, or when its row
    // left an empty list.
    property string key: ""

    // Whether the row of `path` at `index` is where Tab enters the list: the keyboard's row, or
    // the first row while there is none.
    function isTabStop(path: string, index: int): bool {
        return keyboard.key.length > 0 ? path === keyboard.key : index === 0;
    }

    // A row tells that it took the keyboard.
    function entered(path: string) {
        keyboard.key = path;
    }

    function holdsKeyboard(item: Item): bool {
        for (let up = item ? item.Window.activeFocusItem : null; up; up = up.parent) {
            if (up === item)
                return true;
        }
        return false;
    }

    function give(row) {
        if (typeof row.takeKeyboard === "function")
            row.takeKeyboard();
        else
            row.forceActiveFocus(Qt.TabFocusReason);
    }

    // Before the rows go, while the items still count as the model's rows did.
    function leaving(first: int, last: int) {
        if (keyboard.view)
            keyboard.leavingView(first, last);
        else if (keyboard.repeater)
            keyboard.leavingRepeater(first, last);
    }

    function leavingView(first: int, last: int) {
        const view = keyboard.view;
        // The view counts rows as they were at its last frame: edits that came since (a file
        // above that left a moment before) count first, or `first` and `last` are measured
        // against a stale current index.
        view.forceLayout();
        const current = view.currentIndex;
        if (!view.activeFocus || current < first || current > last)
            return;
        if (last + 1 < view.count)
            view.currentIndex = last + 1;
        else if (first > 0)
            view.currentIndex = first - 1;
    }

    function leavingRepeater(first: int, last: int) {
        const rows = keyboard.repeater;
        let held = false;
        let keyed = false;
        for (let index = first; index <= last; ++index) {
            const row = rows.itemAt(index);
            if (!row)
                continue;
            held = held || keyboard.holdsKeyboard(row);
            keyed = keyed || (keyboard.key.length > 0 && row.path === keyboard.key);
        }
        if (!held && !keyed)
            return;
        const next = rows.itemAt(last + 1) || (first > 0 ? rows.itemAt(first - 1) : null);
        // The keyboard moves before the row that held it stops being the list's stop.
        if (held && next)
            keyboard.give(next);
        keyboard.key = next ? next.path : "";
    }

    readonly property Connections removals: Connections {
        target: keyboard.view ? keyboard.view.model : keyboard.repeater ? keyboard.repeater.model : null
        ignoreUnknownSignals: true
        function onRowsAboutToBeRemoved(parent, first: int, last: int) {
            keyboard.leaving(first, last);
        }
    }

    // A row that went otherwise (the list was emptied or replaced at once) takes its name along.
    readonly property Connections items: Connections {
        target: keyboard.repeater
        function onItemRemoved(index: int, item) {
            if (item && item.path === keyboard.key)
                keyboard.key = "";
        }
    }
}
