import QtQuick
import Tamrel
import Tamrel.kit

// The keys and clicks of a list of files whose rows take no focus of their own: the list holds
// the keyboard and moves its current row. Return and Enter open the current file, Space selects
// it, the Menu key and Shift+F10 open its menu over the row, Home, End and the page keys move the
// current row as the arrows do, and a clicked row becomes the current one with the keyboard on
// the list, so the keys go on from the file the user pointed at (the list does not scroll to it).
QtObject {
    id: keys

    // A ListView whose rows have `open()`, `select()` and `showMenu()`.
    required property var view
    // How many rows Page Up and Page Down move by: what the list shows at once.
    property int pageStep: 1

    function press(event: KeyEvent) {
        // Also the arrows the list moves by itself after this: from its rows as they stand now.
        const current = Kit.currentRow(keys.view);
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (current)
                current.open();
            event.accepted = current !== null;
            return;
        }
        if (event.key === Qt.Key_Space) {
            if (current)
                current.select();
            event.accepted = current !== null;
            return;
        }
        if (Kit.opensMenu(event.key, event.modifiers)) {
            if (current)
                current.showMenu();
            event.accepted = true;
            return;
        }
        let target = Kit.endIndex(event.key, keys.view.count);
        if (target < 0)
            target = Kit.pageIndex(event.key, keys.view.currentIndex, keys.view.count, keys.pageStep);
        if (target < 0)
            return;
        event.accepted = true;
        keys.view.currentIndex = target;
        // A list that keeps a range for its current row (room for its ring) scrolls to it itself.
        if (keys.view.highlightRangeMode === ListView.NoHighlightRange)
            keys.view.positionViewAtIndex(target, ListView.Contain);
    }

    // The row at `index` was clicked: it becomes current before the list takes the keyboard, so
    // the list enters on it rather than on its first row, and the list stays where it is.
    function clicked(index: int) {
        Kit.currentByPointer(keys.view, index);
    }

    // The keyboard entering a list with no current row starts on the first.
    readonly property Connections entering: Connections {
        target: keys.view
        function onActiveFocusChanged() {
            if (keys.view.activeFocus && keys.view.currentIndex < 0 && keys.view.count > 0)
                keys.view.currentIndex = 0;
        }
    }
}
