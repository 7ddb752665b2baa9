import QtQuick
import Tamrel

// Where the keyboard was in a list of files when it left, so that it comes back to the selected
// file, else to the same file, else (that file went to the Trash or was renamed away) to the file
// that now stands in its place. The list's rows are remade whenever its files change, which
// would otherwise send the keyboard back to the first row.
QtObject {
    id: place
    // A GridView or ListView over a LibraryFileListModel (the two share no type QML can name).
    required property var view
    required property LibraryController library

    // Whether the list has no current row until the keyboard first reaches one (the table).
    property bool startsOnNoRow: false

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

    // New files remake the rows under a list that holds the keyboard (a Trash confirmed from a
    // file's menu hands the keyboard back before the list changes): it stays where it was.
    readonly property Connections resets: Connections {
        target: place.view.model
        function onModelAboutToBeReset() {
            if (place.view.activeFocus)
                place.leave();
        }
        function onModelReset() {
            if (place.view.activeFocus)
                Qt.callLater(() => place.enter());
        }
    }

    // A renamed file comes back under its new name only once its folder is read again: until
    // then the keyboard waits on the row that took its place (`landedRow`) for it.
    property string awaited: ""
    property int landedRow: -1

    function leave() {
        if (place.awaited.length > 0 && place.view.currentIndex === place.landedRow)
            return;
        place.awaited = "";
        place.row = place.view.currentIndex;
        place.path = place.view.currentItem ? place.view.currentItem.path : "";
    }

    function enter() {
        const files = place.view.model;
        if (!files)
            return;
        const selectedRow = files.rowOf(place.library.selectedFilePath);
        if (selectedRow >= 0)
            place.view.currentIndex = selectedRow;
        else if (place.row >= 0) {
            const renamed = place.library.renamedTo(place.path);
            if (renamed.length > 0)
                place.path = renamed;
            const waiting = renamed.length > 0 || place.awaited === place.path;
            place.landedRow = files.landingRow(place.path, place.row);
            place.view.currentIndex = place.landedRow;
            place.awaited = waiting && files.rowOf(place.path) < 0 ? place.path : "";
        } else if (place.startsOnNoRow) {
            place.view.currentIndex = -1;
        }
        // Entered on no row, the list itself is where the keyboard is: the reader hears so (Qt
        // Quick tells nothing of a list that takes the focus).
        if (place.view.currentIndex < 0)
            KitAccessibility.announceCurrent(place.view);
    }
}
