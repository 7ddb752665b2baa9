pragma Singleton
import QtQuick
import Tamrel

// Shared measures of the design kit: text sizes by role, the dimmer foreground levels, the
// desktop's accessibility settings, and colour helpers.
QtObject {
    // Text sizes by role, in points.
    readonly property real title2: 17
    readonly property real title3: 15
    readonly property real headline: 13
    readonly property real body: 13
    readonly property real callout: 12
    readonly property real caption: 10
    readonly property real caption2: 10

    // Foreground levels: primary is the theme's text, secondary its secondaryText.
    readonly property color tertiary: Kit.alpha(AppPalette.text, AppPalette.dark ? 0.42 : 0.38)
    readonly property color quaternary: Kit.alpha(AppPalette.text, AppPalette.dark ? 0.2 : 0.16)
    readonly property color orange: AppPalette.dark ? "#ff9f0a" : "#ff9500"

    readonly property bool reduceMotion: DesktopSettings.reduceMotion
    readonly property bool reduceTransparency: DesktopSettings.reduceTransparency

    // `base` with its opacity multiplied by `factor`.
    function alpha(base: color, factor: real): color {
        return Qt.rgba(base.r, base.g, base.b, base.a * factor);
    }
}
