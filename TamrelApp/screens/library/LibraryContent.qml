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
    // The selected file became a row of the shown list: its rows came (at once, or long after
    // the page showed on a large library or a busy machine), or the list itself showed. Told
    // once the changes of the current turn of events settled, and only while the list holds it.
    signal selectedFileListed()
    function checkSelectedFileListed() {
        listedCheck.restart();
    }
    Timer {
        id: listedCheck
        interval: 0
        onTriggered: {
            if (content.listsSelectedFile())
                content.selectedFileListed();
        }
    }
    onListedFilesChanged: content.checkSelectedFileListed()
    Connections {
        target: content.listedFiles
        function onRowsInserted() { content.checkSelectedFileListed(); }
        function onRowsMoved() { content.checkSelectedFileListed(); }
        function onModelReset() { content.checkSelectedFileListed(); }
        function onLayoutChanged() { content.checkSelectedFileListed(); }
        function onDataChanged() { content.checkSelectedFileListed(); }
    }
    Connections {
        target: content.library
        function onDerivedChanged() { content.checkSelectedFileListed(); }
    }
    Connections {
        target: content.fileList
        function onVisibleChanged() { content.checkSelectedFileListed(); }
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
