import QtQuick
import Tamrel
import Tamrel.kit

// The keys and clicks of a list of downloads, the grid's or the list's, as in the library: the
// arrows, Home, End and the page keys move the current file and select it, Return opens it,
// Escape lets go of the selection (which closes the details), the Menu key and Shift+F10 open
// its menu; a click selects a file and takes the keyboard (a double-click opens it: the file's
// own FileMouseArea).
QtObject {
    id: keys

    // The GridView or ListView of DownloadFileTile or DownloadFileRow items.
    required property var view
    required property DownloadsController downloads
    // Whether the view is the grid, where Left and Right move too.
    property bool grid: false
    // How many files Page Up and Page Down move by: what the view shows at once.
    property int pageStep: 1

    signal menuFor(Item file)

    function press(event: KeyEvent) {
        const current = Kit.currentRow(keys.view);
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (current)
                FileOpener.open(current.path);
            event.accepted = current !== null;
            return;
        case Qt.Key_Escape:
            event.accepted = keys.downloads.hasSelection;
            keys.downloads.clearSelection();
            return;
        case Qt.Key_Menu:
            if (current)
                keys.menuFor(current);
            event.accepted = true;
            return;
        case Qt.Key_F10:
            if (event.modifiers & Qt.ShiftModifier) {
                if (current)
                    keys.menuFor(current);
                event.accepted = true;
            }
            return;
        }
        const count = keys.view.count;
        let target = Kit.endIndex(event.key, count);
        if (target < 0)
            target = Kit.pageIndex(event.key, keys.view.currentIndex, count, keys.pageStep);
        if (target >= 0) {
            keys.view.currentIndex = target;
            keys.view.positionViewAtIndex(target, ItemView.Contain);
        } else if (!keys.step(event.key)) {
            return;
        }
        event.accepted = true;
        const reached = Kit.currentRow(keys.view);
        if (reached && !reached.selected)
            keys.downloads.selectFile(reached.path);
    }

    // Moves the current file one step for an arrow key, as the view's own keys would; false for
    // a key that is no step in this view.
    function step(key: int): bool {
        const view = keys.view;
        if (key === Qt.Key_Up && keys.grid)
            view.moveCurrentIndexUp();
        else if (key === Qt.Key_Down && keys.grid)
            view.moveCurrentIndexDown();
        else if (key === Qt.Key_Left && keys.grid)
            view.moveCurrentIndexLeft();
        else if (key === Qt.Key_Right && keys.grid)
            view.moveCurrentIndexRight();
        else if (key === Qt.Key_Up)
            view.decrementCurrentIndex();
        else if (key === Qt.Key_Down)
            view.incrementCurrentIndex();
        else
            return false;
        return true;
    }

    // The file at `index` was clicked: it becomes the selected one and the current one, with the
    // keyboard, where it stands (neither the view nor the page scrolls under the pointer).
    function clicked(index: int, path: string) {
        keys.downloads.selectFile(path);
        Kit.currentByPointer(keys.view, index);
    }

    // The keyboard enters the files on the selected one, which the details name (the layout
    // changed under it, or it comes back from elsewhere).
    readonly property Connections entering: Connections {
        target: keys.view
        function onActiveFocusChanged() {
            if (!keys.view.activeFocus)
                return;
            // It shows at once: the rows came anew after a change of layout.
            const selected = keys.downloads.selectedRow();
            if (selected >= 0)
                Kit.enterOn(keys.view, selected);
        }
    }
}
