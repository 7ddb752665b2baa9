import QtQuick
import Tamrel

// Tamrel's logo as a square of `size` points, in the artwork for the theme and colour scheme in
// force. Decorative: hidden from accessibility.
BrandMarkPainter {
    id: mark
    property real size: 30

    width: mark.size
    height: mark.size
    theme: AppPalette.theme
    dark: AppPalette.dark
    Accessible.ignored: true
}
