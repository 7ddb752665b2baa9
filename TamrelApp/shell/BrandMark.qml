import QtQuick
import Tamrel

// Tamrel's logo as a square of `size` points, in the artwork for the theme and colour scheme in
// force. Decorative: hidden from accessibility.
Image {
    id: mark
    property real size: 30

    width: mark.size
    height: mark.size
    source: Branding.markSource(AppPalette.theme, AppPalette.dark)
    sourceSize.width: Math.ceil(mark.size * 2)
    sourceSize.height: Math.ceil(mark.size * 2)
    fillMode: Image.Stretch
    smooth: true
    mipmap: true
    Accessible.ignored: true
}
