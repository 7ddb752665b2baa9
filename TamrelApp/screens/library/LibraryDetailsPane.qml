import QtQuick
import Tamrel
import Tamrel.views

// Beside the list while a file is focused: the file inspector, which follows the model's
// selected file.
Item {
    id: pane
    objectName: "library-inspector"
    required property LibraryController library
    implicitWidth: details.implicitWidth

    FileDetailsPanel {
        id: details
        anchors.fill: parent
        onRenameReviewOpening: pane.library.renameReviewOpening()
    }
}
