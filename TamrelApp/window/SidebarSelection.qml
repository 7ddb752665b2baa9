import QtQuick
import Tamrel
import Tamrel.kit

// The marker behind a sidebar row: an accent tint while `active`, nothing otherwise. Changes fade
// over 0.12 s unless Reduce Motion is on.
KitShape {
    id: marker
    property bool active: false

    radius: Kit.radiusField
    fill: Kit.alpha(AppPalette.accent, marker.active ? 0.12 : 0)
    stroke: Kit.alpha(AppPalette.accent, marker.active ? 0.07 : 0)
    strokeWidth: 0.6

    Behavior on fill {
        enabled: !Kit.reduceMotion
        ColorAnimation { duration: 120; easing.type: Easing.InOutQuad }
    }
    Behavior on stroke {
        enabled: !Kit.reduceMotion
        ColorAnimation { duration: 120; easing.type: Easing.InOutQuad }
    }
}
