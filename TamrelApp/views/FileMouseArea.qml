import QtQuick
import Tamrel

// The pointer over one file of a list. A left press offers the file to the double-click it may
// begin: the second click of the pair opens this file wherever it lands, whatever the first click
// moved under the pointer (a selection that rebuilds or reflows the list, a page that changes).
// Clicks are the area's own (`clicked`, with the left and right buttons); a double-click never
// reaches it.
MouseArea {
    id: area

    // The file the area stands for.
    required property string path
    // What a double-click begun here does instead of opening the file with its application: a
    // function of no arguments.
    property var opens: null

    // Made with the first file shown, so that it sees the first press of a double-click.
    readonly property QtObject doubleClicks: DoubleClicks

    acceptedButtons: Qt.LeftButton | Qt.RightButton
    onPressed: mouse => {
        if (mouse.button !== Qt.LeftButton)
            return;
        if (typeof area.opens === "function")
            DoubleClicks.offer(area.opens);
        else
            DoubleClicks.offerOpen(area.path);
    }
}
