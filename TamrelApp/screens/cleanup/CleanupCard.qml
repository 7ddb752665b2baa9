import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// A card of the cleanup page: its rows in a column padded 24 points on the card surface, as wide
// as the page gives it.
Item {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing
    // The room around the rows inside the card.
    readonly property real padding: Kit.spacingWide

    implicitHeight: column.implicitHeight + 48

    CardBackground {
        anchors.fill: parent
        radius: Kit.radiusCard
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: card.padding
        spacing: Kit.spacingInset
    }
}
