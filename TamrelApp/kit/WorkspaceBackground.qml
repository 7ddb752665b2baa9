import QtQuick
import Tamrel

// The detail column's background: the theme's background with two faint glows, from the
// top-right corner in the accent and from the bottom-left in the fourth decorative colour. Takes
// no clicks and is hidden from accessibility; with Reduce Transparency only the flat colour.
Rectangle {
    id: workspace
    objectName: "workspace-background"
    color: AppPalette.background
    enabled: false
    Accessible.ignored: true

    // Whether the glows are drawn: a window may leave them out of its first frame, which then
    // comes sooner, and draw them right after.
    property bool glowing: true

    KitGlow {
        objectName: "workspace-accent-glow"
        anchors.fill: parent
        visible: workspace.glowing && !Kit.reduceTransparency
        color: Kit.alpha(AppPalette.accent, AppPalette.dark ? 0.13 : 0.075)
        centerX: 1
        centerY: 0
        radius: Math.max(600, 0.8 * workspace.width)
    }

    KitGlow {
        objectName: "workspace-decorative-glow"
        anchors.fill: parent
        visible: workspace.glowing && !Kit.reduceTransparency
        color: Kit.alpha(AppPalette.decorative[3], 0.055)
        centerX: 0
        centerY: 1
        radius: 650
    }
}
