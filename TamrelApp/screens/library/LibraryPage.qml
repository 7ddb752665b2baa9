pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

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

    // The inspector opens a double-click interval after the first file is selected: opening it
    // narrows the list, and the second click of a double-click must land where the first did.
    property bool detailsShown: false
    readonly property bool hasSelectedFile: screen.selectedFilePath.length > 0
    onHasSelectedFileChanged: {
        if (page.hasSelectedFile) {
            detailsDelay.restart();
        } else {
            detailsDelay.stop();
            page.detailsShown = false;
        }
    }
    Timer {
        id: detailsDelay
        interval: screen.doubleClickInterval
        onTriggered: page.detailsShown = page.hasSelectedFile
    }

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

            LibraryDetailsPane {
                library: screen
                visible: page.detailsShown
                Layout.preferredWidth: 320
                Layout.fillHeight: true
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
