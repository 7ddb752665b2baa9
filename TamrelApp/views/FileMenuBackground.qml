import QtQuick
import Tamrel
import Tamrel.kit

// The plate behind the file menu and its submenu.
Rectangle {
    implicitWidth: 260
    color: AppPalette.surface
    border.color: AppPalette.border
    radius: Kit.radiusPanel
}
