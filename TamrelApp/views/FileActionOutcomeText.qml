import QtQuick
import Tamrel
import Tamrel.kit

// What a file action reviewed from the page did, shown once and heard once; the next action or
// a new search takes it away.
KitText {
    id: line

    required property FileActionOutcomeWatch watch
    // Whether a screen reader hears the line as it is told. A second place that shows the same
    // outcome later (the page the action left empty) only shows it: the reader heard it once.
    property bool announces: true
    // The page's scroller follower, when the line sits in a page that scrolls: a told outcome
    // comes into view whole once the page is laid out anew (the row it stood under may have
    // gone), and the control with the keyboard stays in view with it.
    property FocusInView follower: null
    property bool revealing: false

    objectName: "file-action-outcome"
    visible: line.text.length > 0
    textFormat: Text.PlainText
    font.pixelSize: Kit.caption
    color: AppPalette.secondaryText
    Accessible.role: line.announces ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: line.text

    // Set here rather than bound, so that the line holds its new text as it is announced.
    Component.onCompleted: line.text = line.watch.text
    Connections {
        target: line.watch
        function onTold() {
            line.text = line.watch.text;
            if (line.text.length > 0 && line.announces)
                KitAccessibility.alert(line);
            line.revealing = line.text.length > 0 && line.follower !== null;
        }
    }
    Connections {
        target: line.revealing ? line.Window.window : null
        function onAfterAnimating() {
            line.revealing = false;
            line.follower.reveal(line);
            line.follower.reveal(line.Window.activeFocusItem);
        }
    }
}
