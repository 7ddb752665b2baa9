import QtQuick
import QtQuick.Templates as T
import Tamrel

// The application's plain clickable element: its content and no chrome of its own, dimmed while
// pressed (0.82) and when disabled (0.45). With `hoverFeedback`, as on clickable cards, it also
// dims slightly (0.93) while the pointer is over it. Changes fade unless Reduce Motion is on.
// Tab reaches it, the focus ring shows where the keyboard is, Space and Return press it, and a
// screen reader hears its role, its text as name, `description` and whether it is enabled.
T.AbstractButton {
    id: button
    property bool hoverFeedback: false
    // What pressing it does, when the name alone does not say.
    property string description
    // The corner radius of the focus ring, to follow the control's own shape.
    property real focusRadius: Kit.radiusControl
    // For a button that opens and closes a group: whether the group is open, said as the
    // button's expanded or collapsed state. Undefined on other buttons.
    property var accessibleExpanded: undefined
    // The role a screen reader hears where the button's class would say another (a page tab, a
    // disclosure); 0 keeps Button.
    property int accessibleRole: 0
    // For a button that stands for a choice (a layout segment, the chosen card, a tick): whether
    // it is on, said as checked or not checked. Undefined on other buttons. The button's own
    // `checked` would turn with every press; this follows what the screen says is chosen.
    property var accessibleChecked: undefined
    // Whether the button can be pressed now. A button whose press starts work that makes it
    // unavailable keeps the keyboard until the work ends, as the kit's bordered button does: the
    // keyboard stays where the user pressed, with its ring, instead of falling to a nameless
    // container and on to other controls. (The work's owner ignores a second press.) Leave
    // `enabled` alone to use it.
    property bool available: true
    enabled: button.available || button.activeFocus

    readonly property real pressOpacity: !button.enabled ? 0.45 : button.pressed ? 0.82 : 1.0
    readonly property real hoverOpacity: button.hoverFeedback && button.hovered
                                         && button.enabled ? 0.93 : 1.0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: button.pressOpacity * button.hoverOpacity
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.description: button.description
    Accessible.focusable: button.enabled && button.focusPolicy !== Qt.NoFocus
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }

    onAccessibleExpandedChanged: KitAccessibility.expansionChanged(button)
    onAccessibleCheckedChanged: KitAccessibility.checkedChanged(button)

    Keys.onReturnPressed: event => button.pressByKey(event)
    Keys.onEnterPressed: event => button.pressByKey(event)

    function pressByKey(event: KeyEvent) {
        event.accepted = button.enabled;
        if (button.enabled)
            button.clicked();
    }

    FocusRing {
        shown: button.visualFocus
        cornerRadius: button.focusRadius
    }

    Behavior on opacity {
        enabled: !Kit.reduceMotion
        NumberAnimation { duration: button.pressed ? 100 : 120; easing.type: Easing.OutQuad }
    }
}
