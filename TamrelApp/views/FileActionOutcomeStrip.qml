import QtQuick
import Tamrel
import Tamrel.kit

// What a file action reviewed from a page that scrolls as one did, on a strip along the page's
// bottom edge, outside what scrolls: shown whole whatever part of the page is in view, however far
// from the line's place in the page the list has the keyboard, and heard once. Nothing while there
// is nothing to tell.
Item {
    id: strip

    required property FileActionOutcomeWatch watch
    // The page's scroller follower: the control with the keyboard stays in view as the strip
    // takes its room from the page.
    property alias follower: line.follower
    // The line's object name.
    property alias lineName: line.objectName
    // False while the page tells the outcome in a place of its own (over an empty page).
    property bool shown: true

    visible: strip.shown && line.text.length > 0
    implicitHeight: strip.visible ? line.implicitHeight + 2 * Kit.spacingMedium + 1 : 0

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppPalette.border
    }

    FileActionOutcomeText {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Kit.spacingPage
        anchors.rightMargin: Kit.spacingPage
        wrapMode: Text.Wrap
        watch: strip.watch
    }
}
