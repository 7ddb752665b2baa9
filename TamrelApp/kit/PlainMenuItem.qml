import QtQuick
import QtQuick.Controls
import Tamrel

// A menu entry that shows its text as it stands. The toolkit's own entry guesses rich text, so a
// project named "<img src=x>" would be laid out as markup (and its image looked up); this one
// never reads markup. It keeps the toolkit's look, room for a check mark and a submenu arrow.
MenuItem {
    id: item

    Accessible.name: item.text
    // Hover takes the highlight from the keyboard only once the pointer moves.
    hoverEnabled: PopupHover.leads

    contentItem: Text {
        readonly property real arrowPadding: item.subMenu && item.arrow ? item.arrow.width + item.spacing : 0
        readonly property real indicatorPadding: item.checkable && item.indicator ? item.indicator.width + item.spacing : 0

        leftPadding: item.mirrored ? arrowPadding : indicatorPadding
        rightPadding: item.mirrored ? indicatorPadding : arrowPadding
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: item.highlighted ? item.palette.highlightedText : item.palette.windowText
    }
}
