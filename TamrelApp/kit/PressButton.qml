import QtQuick
import QtQuick.Templates as T
import Tamrel

// The application's plain clickable element: its content and no chrome of its own, dimmed while
// pressed (0.82) and when disabled (0.45). With `hoverFeedback`, as on clickable cards, it also
// dims slightly (0.93) while the pointer is over it. Changes fade unless Reduce Motion is on.
T.AbstractButton {
    id: button
    property bool hoverFeedback: false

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

    Behavior on opacity {
        enabled: !Kit.reduceMotion
        NumberAnimation { duration: button.pressed ? 100 : 120; easing.type: Easing.OutQuad }
    }
}
