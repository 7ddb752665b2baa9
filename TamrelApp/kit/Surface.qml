import QtQuick
import Tamrel

// A card around any content: padded 24 points, as wide as it is offered, content at the leading
// edge. Children go into the padded area.
Item {
    id: surface
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + 48
    implicitHeight: inner.childrenRect.height + 48

    CardBackground {
        anchors.fill: parent
        radius: 20
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 24
    }
}
