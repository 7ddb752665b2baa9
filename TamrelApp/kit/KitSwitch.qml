import QtQuick
import QtQuick.Controls
import Tamrel

// A switch drawn in the theme's colours: off, a knob in the secondary text colour on an outlined
// track, so it stands out on light and dark surfaces alike; on, the accent with its own knob
// colour.
Switch {
    id: control

    indicator: Rectangle {
        objectName: "kit-switch-track"
        implicitWidth: 38
        implicitHeight: 22
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? AppPalette.accent : AppPalette.surface
        border.width: control.checked ? 0 : 1
        border.color: control.visualFocus ? AppPalette.accent : AppPalette.secondaryText
        opacity: control.enabled ? 1 : 0.45

        Rectangle {
            objectName: "kit-switch-knob"
            width: 16
            height: 16
            radius: 8
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? AppPalette.onAccent : AppPalette.secondaryText
            Behavior on x {
                enabled: !Kit.reduceMotion
                NumberAnimation { duration: 120 }
            }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Kit.body
        color: AppPalette.text
        opacity: control.enabled ? 1 : 0.45
    }
}
