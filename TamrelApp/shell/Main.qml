import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "tamrel-main-window"
    title: "Tamrel"
    width: 1400
    height: 880
    minimumWidth: 900
    minimumHeight: 620
    visible: true
}
