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
}
