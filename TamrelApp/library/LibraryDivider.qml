import QtQuick

// A hairline between the parts of a screen.
Rectangle {
    implicitHeight: 1
    color: palette.mid
    opacity: 0.5
}
