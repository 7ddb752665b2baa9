import QtQuick
import QtQuick.Controls
import Tamrel

// The kit's busy indicator: the platform's spinner, read by screen readers as a busy progress
// indicator named by `label` ("Scanning files in the background"). The spinner itself is hidden
// from them, since a control's own role cannot be changed.
Item {
    id: spinner
    property string label: "Working"
    property alias running: indicator.running
    property alias padding: indicator.padding

    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: spinner.label
    Accessible.description: spinner.running ? "Busy" : ""

    BusyIndicator {
        id: indicator
        anchors.fill: parent
        Accessible.ignored: true
    }

    // The style's drawing hides itself when its fade-out ends. Restarted within that fade, the
    // old fade ends after the restart and the spinner would run unseen until it stops again.
    Binding {
        target: indicator.contentItem
        property: "visible"
        value: indicator.running || indicator.contentItem.opacity > 0
    }
}
