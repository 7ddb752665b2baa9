import QtQuick
import QtQuick.Controls
import Tamrel

// A one-line text field in the theme's colours, outlined in the accent colour while it has the
// keyboard focus. A screen reader hears `accessibleName` as its name and the placeholder as its
// description; a password field too, whose name Qt Quick would otherwise keep to itself.
TextField {
    id: field

    // What the field asks for, read as its name.
    property string accessibleName

    Accessible.name: field.accessibleName
    color: AppPalette.text
    placeholderTextColor: AppPalette.secondaryText
    background: Rectangle {
        implicitHeight: 30
        radius: Kit.radiusInput
        color: AppPalette.surface
        border.color: field.activeFocus ? AppPalette.accent : AppPalette.border
    }
}
