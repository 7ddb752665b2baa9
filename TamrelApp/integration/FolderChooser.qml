import QtQuick
import QtQuick.Dialogs
import Tamrel

// The folder chooser, inside Tamrel's own process and window (never a separate program).
FolderDialog {
    id: chooser
    objectName: "folder-chooser"

    required property FolderChoice choice

    onAccepted: chooser.choice.accept(chooser.selectedFolder)
    onRejected: chooser.choice.cancel()
}
