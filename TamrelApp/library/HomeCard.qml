import QtQml
import QtQuick
import Tamrel

// The card surface behind a Home list or card.
Rectangle {
    radius: 18
    color: AppPalette.surface
    border.width: 1
    border.color: Qt.rgba(AppPalette.border.r, AppPalette.border.g, AppPalette.border.b, 0.7)
}
