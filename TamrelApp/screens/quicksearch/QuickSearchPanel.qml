import QtQml
import QtQuick
import Tamrel
import Tamrel.kit

// The floating Quick Search window, made for one showing and destroyed when it closes. Its
// controller places it, hands it keys first and closes it when it loses the focus.
Window {
    id: panel
    objectName: "tamrel-quick-search"
    title: "Tamrel Quick Search"

    required property QuickSearchPanelController controller
    required property QuickSearchState state
    // Rounded only where the desktop composites windows: elsewhere the corners would show black.
    property bool roundedCorners: true

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 660
    height: 498
    minimumWidth: 660
    maximumWidth: 660
    minimumHeight: 498
    maximumHeight: 498
    color: "transparent"
    visible: false

    QuickSearchPanelView {
        anchors.fill: parent
        controller: panel.controller
        state: panel.state
        radius: panel.roundedCorners ? Kit.radiusList : 0
        onMoveRequested: panel.startSystemMove()
    }
}
