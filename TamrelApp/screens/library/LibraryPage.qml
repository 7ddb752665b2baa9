pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.views

// The files section: the library, or the current search, in one of three layouts.
Pane {
    id: page
    objectName: "library-page"
    padding: 0

    LibraryController {
        id: screen
        objectName: "library-controller"
        model: AppContext.model
    }

    readonly property bool hasSelectedFile: screen.selectedFilePath.length > 0

    // A control that went away after an action (the Trash button of files that went to the
    // Trash, the inspector of a renamed file) leaves the keyboard on the list of files.
    function placeLostFocus(): bool {
        return content.takeKeyboard();
    }

    // The list of files the keyboard arrives on when the page is shown from elsewhere, on the
    // file shown here (LibraryContent); the window asks again as it changes.
    function arrivalList(): Item {
        return content.arrivalList();
    }
    function arrivalSettled(): bool {
        return content.arrivalSettled();
    }
    signal arrivalChanged()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LibraryHeader {
            library: screen
            Layout.fillWidth: true
        }

        LibraryDivider { Layout.fillWidth: true }

        RowLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            LibraryContent {
                id: content
                library: screen
                onArrivalChanged: page.arrivalChanged()
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 360
            }

            // The room of the selected file's details, kept while the library has files, so
            // that the files keep their places as a click shows the details or Escape closes them.
            FileDetailsColumn {
                objectName: "library-details-column"
                detailsName: "library-inspector"
                shown: page.hasSelectedFile
                visible: page.hasSelectedFile
                         || (screen.contentState !== LibraryController.EmptyLibrary
                             && screen.contentState !== LibraryController.Unavailable)
                Layout.preferredWidth: 320
                onRenameReviewOpening: screen.renameReviewOpening()
            }
        }

        LibraryDivider { Layout.fillWidth: true }

        LibraryBottomBar {
            library: screen
            Layout.fillWidth: true
        }
    }

    SaveSearchSheet {
        library: screen
    }

    FilterEditorSheet {
        library: screen
    }
}
