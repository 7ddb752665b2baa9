import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The content pane: loading, an empty state or the chosen layout.
Item {
    id: content
    objectName: "library-content"
    required property LibraryController library
    enabled: library.hasCurrentFilters

    // The list of the shown layout, where the keyboard works on files; null without files.
    readonly property Item fileList: content.library.contentState !== LibraryController.Files ? null
        : content.library.layout === LibraryController.Grid ? grid
        : content.library.layout === LibraryController.List ? table.rows
        : columns.filesView

    // The files of the shown list (a LibraryFileListModel); null without files.
    readonly property var listedFiles: !content.fileList ? null
        : content.library.layout === LibraryController.Columns ? content.library.folderFiles
        : content.library.files

    // Whether the shown list holds the selected file as a row.
    function listsSelectedFile(): bool {
        const files = content.listedFiles;
        const path = content.library.selectedFilePath;
        return !!files && path.length > 0 && content.fileList.visible
               && files.rowOf(path) >= 0;
    }
    // The list the keyboard arrives on when the page is shown from elsewhere (a file shown here
    // from another page or Quick Search, a command): the shown list of files, once it holds the
    // selected file when one is selected; null before.
    function arrivalList(): Item {
        const list = content.fileList;
        if (!list || !list.visible || !list.enabled)
            return null;
        return content.library.selectedFilePath.length === 0 || content.listsSelectedFile() ? list
                                                                                           : null;
    }
    // Whether the pane knows what it shows: the files for the current filters came, and hold the
    // selected file, or there are none to show.
    function arrivalSettled(): bool {
        const state = content.library.contentState;
        if (state === LibraryController.Loading || !content.library.hasCurrentFilters)
            return false;
        return state !== LibraryController.Files || content.library.selectedFilePath.length === 0
               || content.listsSelectedFile();
    }
    // The list's rows came (at once, or long after the page showed on a large library or a busy
    // machine), the list itself showed, or what the pane shows changed: told once the changes of
    // the current turn of events settled.
    signal arrivalChanged()
    function checkArrival() {
        arrivalCheck.restart();
    }
    Timer {
        id: arrivalCheck
        interval: 0
        onTriggered: content.arrivalChanged()
    }
    onListedFilesChanged: content.checkArrival()
    Connections {
        target: content.listedFiles
        function onRowsInserted() { content.checkArrival(); }
        function onRowsMoved() { content.checkArrival(); }
        function onModelReset() { content.checkArrival(); }
        function onLayoutChanged() { content.checkArrival(); }
        function onDataChanged() { content.checkArrival(); }
    }
    Connections {
        target: content.library
        function onDerivedChanged() { content.checkArrival(); }
    }
    Connections {
        target: content.fileList
        function onVisibleChanged() { content.checkArrival(); }
    }

    // Puts the keyboard on the shown list of files, where it comes back to the file it was on.
    function takeKeyboard(): bool {
        const list = content.fileList;
        if (!list || !list.visible || !list.enabled)
            return false;
        list.forceActiveFocus(Qt.TabFocusReason);
        return list.activeFocus;
    }

    ColumnLayout {
        objectName: "library-loading"
        anchors.centerIn: parent
        visible: content.library.contentState === LibraryController.Loading
        Spinner {
            running: parent.visible
            label: "Loading files"
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Loading files…"
            color: AppPalette.secondaryText
            Layout.alignment: Qt.AlignHCenter
        }
    }

    EmptyLibraryState {
        objectName: "library-empty-state"
        anchors.fill: parent
        symbol: "doc.text.magnifyingglass"
        visible: content.library.contentState === LibraryController.EmptyLibrary
                 || content.library.contentState === LibraryController.NoMatches
        title: content.library.contentState === LibraryController.EmptyLibrary ? "Your library starts here"
                                                              : "No matching files"
        message: content.library.contentState === LibraryController.EmptyLibrary
                 ? "Connect a folder to see your files here."
                 : "Try a different phrase or file kind. Tamrel searches your connected folders."
    }

    EmptyLibraryState {
        objectName: "library-unavailable"
        offersRebuild: true
        rebuildName: "library-rebuild-index"
        anchors.fill: parent
        visible: content.library.contentState === LibraryController.Unavailable
        symbol: UnavailableLibrary.symbol
        title: UnavailableLibrary.title
        message: UnavailableLibrary.message
    }

    // Only the shown layout has a model, so the others build no rows.
    LibraryGrid {
        id: grid
        anchors.fill: parent
        library: content.library
        visible: content.library.contentState === LibraryController.Files && content.library.layout === LibraryController.Grid
    }
    LibraryTable {
        id: table
        anchors.fill: parent
        library: content.library
        visible: content.library.contentState === LibraryController.Files && content.library.layout === LibraryController.List
    }
    LibraryColumns {
        id: columns
        anchors.fill: parent
        library: content.library
        visible: content.library.contentState === LibraryController.Files && content.library.layout === LibraryController.Columns
    }
}
