import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// Beside the list while a file is focused: the file inspector.
Pane {
    id: pane
    objectName: "library-inspector"
    required property LibraryController library

    ColumnLayout {
        anchors.fill: parent
        Label {
            text: pane.library.selectedFilePath
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
    }
}
