import QtQuick
import Tamrel

// The background of window chrome such as the sidebar column: a thin translucent layer tinted
// with the sidebar (or background) colour, or that colour flat with Reduce Transparency.
Rectangle {
    id: chrome
    property bool sidebar: false

    readonly property color tint: chrome.sidebar ? AppPalette.sidebar : AppPalette.background
    // A fixed translucent fill stands in for the thin material.
    readonly property color material: Kit.alpha(AppPalette.background, 0.72)

    color: Kit.reduceTransparency ? chrome.tint
           : Qt.tint(chrome.material, Kit.alpha(chrome.tint, chrome.sidebar ? 0.45 : 0.22))
    enabled: false
    Accessible.ignored: true
}
