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
        }
    }
}
