import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The layout the settings, privacy and local-processing pages share: a vertical scroller with
// its bar always shown, and one column of blocks 24 points apart with a 28-point margin. The
// column, margin included, is at most `maximumWidth` wide and stays at the leading edge; in a
// wider page the rest stays empty.
Item {
    id: page

    // What the scroll bar tells a screen reader it scrolls: the page's title.
    required property string label
    property real maximumWidth: 880
    default property alias content: column.data
    // The scroller, for pages that bring a block into view.
    readonly property alias scroller: scroller

    Flickable {
        id: scroller
        objectName: "information-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Kit.spacingPage
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: page.label
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            objectName: "information-column"
            x: Kit.spacingPage
            y: Kit.spacingPage
            width: Math.max(0, Math.min(scroller.width, page.maximumWidth) - 2 * Kit.spacingPage)
            spacing: Kit.spacingWide
        }
    }

    FocusInView {
        flickable: scroller
    }
}
