import QtQuick
import Tamrel

// The card look: a surface fill, a faint shadow and a hairline border, behind any content.
// Place it as a background (it fills its parent; the shadow reaches beyond).
Item {
    id: card
    property real radius: 20

    KitShape {
        id: shape
        objectName: "card-shape"
        anchors.fill: parent
        anchors.margins: -shape.shadowMargin
        radius: card.radius
        fill: Kit.alpha(AppPalette.surface, Kit.reduceTransparency ? 1.0 : 0.85)
        stroke: Kit.alpha(AppPalette.border, AppPalette.dark ? 0.48 : 0.58)
        strokeWidth: 0.7
        shadowColor: Kit.alpha(Kit.black, AppPalette.dark ? 0.1 : 0.025)
        shadowRadius: 12
        shadowOffsetY: 4
    }
}
