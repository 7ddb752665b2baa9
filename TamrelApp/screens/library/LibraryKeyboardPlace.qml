import QtQuick
import Tamrel
import Tamrel.kit

// Where the keyboard was in a list of files when it left, so that it comes back to the selected
// file, else to the same file, else (that file went to the Trash or was renamed away) to the file
// that now stands in its place. While the list holds the keyboard, its current row follows its
// file as files come and go (the rows arrive as edits); a file renamed under the keyboard takes
// it along once it is listed under its new name.
QtObject {
    id: place
    // A GridView or ListView over a LibraryFileListModel (the two share no type QML can name).
    required property var view
    required property LibraryController library

    // Whether the list has no current row until the keyboard first reaches one (the table).
    property bool startsOnNoRow: false
    // Whether the list is the columns' files, which open the folder of the selected file while
    // no folder is chosen.
    property bool opensSelectedFolder: false

    property string path: ""
    property int row: -1

    readonly property Connections watcher: Connections {
        target: place.view
        function onActiveFocusChanged() {
            if (place.view.activeFocus)
                place.enter();
            else
                place.leave();
        }
    }

    // A file selected while the keyboard was elsewhere (Quick Search showed it in the library)
    // and let go of before the keyboard came (a review over the list moved it to the Trash): the
    // keyboard comes to where it stands, or stood.
    property string selected: place.library.selectedFilePath
    onSelectedChanged: {
        if (place.selected.length === 0 && place.lastSelected.length > 0 && !place.view.activeFocus) {
            const row = place.view.model ? place.view.model.rowOf(place.lastSelected) : -1;
            if (row >= 0) {
                place.path = place.lastSelected;
                place.row = row;
            }
        }
        place.lastSelected = place.selected;
    }
    property string lastSelected: ""
    Component.onCompleted: place.lastSelected = place.selected

    // Another search, kind or preset lists other files: the keyboard enters them from their
    // start, in view, not on the row it left in the files before.
    property bool replaced: false
    readonly property Connections replacement: Connections {
        target: place.library
        function onListReplaced() {
            place.forget();
        }
        // Another folder's files in the columns: the keyboard enters them from their first, not
        // on the row it left in the folder before.
        function onFolderChanged() {
            if (place.opensSelectedFolder)
                place.forget();
        }
    }
    // The keyboard enters the files from their start, in view.
    function forget() {
        place.path = "";
        place.row = -1;
        place.awaited = "";
        place.landedPath = "";
        place.left = "";
        if (place.view.activeFocus)
            return;
        place.replaced = true;
        place.view.positionViewAtBeginning();
    }

    // Files that leave and come under a list that holds the keyboard (a Trash or a Rename
    // confirmed from a file's menu hands the keyboard back before the list changes). The view
    // applies the edits itself, so `currentIndex` still counts the rows as they were before.
    readonly property Connections edits: Connections {
        target: place.view.model
        function onRowsAboutToBeRemoved(parent, first: int, last: int) {
            const view = place.view;
            // Edits that came before this one since the last frame count first.
            view.forceLayout();
            const current = view.currentIndex;
            // The selected file leaves while the keyboard is elsewhere (a review over the list
            // moved it to the Trash): the keyboard comes back where it stood.
            if (!view.activeFocus) {
                const selectedRow = view.model.rowOf(place.library.selectedFilePath);
                if (selectedRow >= first && selectedRow <= last) {
                    place.path = place.library.selectedFilePath;
                    place.row = selectedRow;
                }
                return;
            }
            if (!view.currentItem || current < first || current > last)
                return;
            place.left = view.currentItem.path;
            // The keyboard goes straight to the file that takes its place, before its own row
            // goes: it never falls back to the list, and a reader hears the one file it lands on.
            if (last + 1 < view.count)
                view.currentIndex = last + 1;
            else if (first > 0)
                view.currentIndex = first - 1;
            Qt.callLater(place.followRename);
        }
        function onRowsInserted() {
            if (place.view.activeFocus && place.awaited.length > 0)
                Qt.callLater(place.followRename);
        }
    }

    // A renamed file comes back under its new name only once its folder is read again: until
    // then the keyboard waits on the file that took its place (`landedPath`) for it.
    property string awaited: ""
    property string landedPath: ""
    // The file the keyboard was on when it left the list under it.
    property string left: ""

    // The file the keyboard was on left the list: when it was renamed, the keyboard goes to it
    // under its new name, now or once it is listed.
    function followRename() {
        const files = place.view.model;
        if (!files || !place.view.activeFocus)
            return;
        // The rows where the view has put them after the edits.
        place.view.forceLayout();
        if (place.left.length > 0) {
            const renamed = place.library.renamedTo(place.left);
            place.left = "";
            if (renamed.length === 0)
                return;
            place.awaited = renamed;
            place.landedPath = place.currentPath();
        }
        if (place.awaited.length === 0)
            return;
        const found = files.rowOf(place.awaited);
        if (found < 0)
            return;
        if (place.currentPath() === place.landedPath)
            place.view.currentIndex = found;
        place.awaited = "";
    }

    // The file of the current row, empty on none.
    function currentPath(): string {
        const current = place.view.currentItem;
        return current ? current.path : "";
    }

    function leave() {
        if (place.awaited.length > 0 && place.currentPath() === place.landedPath)
            return;
        place.awaited = "";
        place.row = place.view.currentIndex;
        place.path = place.view.currentItem ? place.view.currentItem.path : "";
    }

    function enter() {
        const files = place.view.model;
        if (!files)
            return;
        const replaced = place.replaced;
        place.replaced = false;
        let selectedRow = files.rowOf(place.library.selectedFilePath);
        // The selected file in another folder of the columns, chosen before it (in another
        // layout): its folder opens, and the keyboard enters on it.
        if (selectedRow < 0 && place.opensSelectedFolder && place.library.openSelectedFolder()) {
            place.view.forceLayout();
            selectedRow = files.rowOf(place.library.selectedFilePath);
        }
        // The row it enters on shows at once (its rows came anew after a change of layout).
        if (selectedRow >= 0)
            Kit.enterOn(place.view, selectedRow);
        else if (replaced) {
            place.view.currentIndex = place.startsOnNoRow || place.view.count === 0 ? -1 : 0;
            place.view.positionViewAtBeginning();
        } else if (place.row >= 0) {
            const renamed = place.library.renamedTo(place.path);
            if (renamed.length > 0)
                place.path = renamed;
            const waiting = renamed.length > 0 || place.awaited === place.path;
            Kit.enterOn(place.view, files.landingRow(place.path, place.row));
            place.landedPath = place.currentPath();
            place.awaited = waiting && files.rowOf(place.path) < 0 ? place.path : "";
        } else if (place.startsOnNoRow) {
            place.view.currentIndex = -1;
        }
        // The details name the file the keyboard is on: a file it lands on while the selected
        // one is not listed here (it is in another folder the user chose in the columns) becomes
        // the selected one.
        const landed = place.currentPath();
        const selected = place.library.selectedFilePath;
        if (landed.length > 0 && selected.length > 0 && landed !== selected)
            place.library.select(landed, false);
        // Entered on no row, the list itself is where the keyboard is: the reader hears so (Qt
        // Quick tells nothing of a list that takes the focus).
        if (place.view.currentIndex < 0)
            KitAccessibility.announceCurrent(place.view);
    }
}
