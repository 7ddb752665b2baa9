import QtQuick
import Tamrel

// The look of controls: a frosted fill with a light edge, or with `prominent` an accent gradient
// whose content is drawn in the theme's onAccent colour. With Reduce Transparency a plain surface
// with an outline. Place it as a background; it fills its parent.
Item {
    id: glass
    property real radius: 14
    property bool prominent: false

    // The frosted material has no counterpart here: a fixed translucent fill of the background
    // stands in for it, under the surface at 0.65.
    readonly property color material: Kit.alpha(AppPalette.background, 0.6)

    readonly property color fillStart: glass.prominent ? AppPalette.accent
                                       : Kit.reduceTransparency ? AppPalette.surface
                                       : Qt.tint(glass.material, Kit.alpha(AppPalette.surface, 0.65))
    readonly property color strokeStart: glass.prominent ? Kit.alpha(Kit.white, 0.24)
                                         : Kit.reduceTransparency ? Kit.alpha(AppPalette.border, 0.7)
                                         : Kit.alpha(Kit.white, AppPalette.dark ? 0.19 : 0.8)

    KitShape {
        id: shape
        objectName: "glass-shape"
        anchors.fill: parent
        anchors.margins: -shape.shadowMargin
        radius: glass.radius
        fill: glass.fillStart
        fillEnd: glass.prominent ? Kit.alpha(AppPalette.accent, 0.88) : glass.fillStart
        stroke: glass.strokeStart
        strokeEnd: glass.prominent || Kit.reduceTransparency ? glass.strokeStart
                   : Kit.alpha(AppPalette.border, 0.4)
        strokeWidth: 0.8
        shadowColor: glass.prominent ? Kit.alpha(AppPalette.accent, 0.18)
                     : Kit.reduceTransparency ? "transparent" : Kit.alpha(Kit.black, 0.06)
        shadowRadius: 8
        shadowOffsetY: 3
    }
}
