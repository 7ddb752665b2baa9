import QtQuick
import Tamrel

// The ring around the control that has the keyboard focus, in the theme's focus colour, just
// outside the control's bounds so that it never covers its content. Every focusable control of
// the kit draws one; `shown` says when (a control's keyboard focus, never a click's).
Rectangle {
    id: ring
    objectName: "focus-ring"
    property bool shown: ring.parent !== null && ring.parent.activeFocus
    property real cornerRadius: Kit.radiusControl

    anchors.fill: parent
    anchors.margins: -Kit.focusRingOutset
    radius: ring.cornerRadius + Kit.focusRingOutset
    color: "transparent"
    border.width: Kit.focusRingWidth
    border.color: Kit.focusRing
    visible: ring.shown
    z: 1000
    Accessible.ignored: true
}
