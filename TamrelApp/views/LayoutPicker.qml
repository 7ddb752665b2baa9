pragma ComponentBehavior: Bound
import QtQuick
import Tamrel
import Tamrel.kit

// A segmented picker of layouts: one symbol per layout, its title as the tooltip. One of a few,
// like a radio button: never toggled off, the arrow keys move to the neighbouring layout, and a
// screen reader hears which one is on.
Rectangle {
    id: picker

    // The layouts, in order: [value, key, title, symbol]. Each segment is named `prefix` + key.
    required property var choices
    required property int current
    required property string prefix
    property real segmentWidth: 40

    signal chosen(int layout)

    Accessible.role: Accessible.PageTabList
    implicitWidth: picker.segmentWidth * picker.choices.length
    implicitHeight: 30
    radius: Kit.radiusControl
    color: AppPalette.surface
    border.color: AppPalette.border

    Row {
        anchors.fill: parent
        anchors.margins: Kit.spacingHairline
        Repeater {
            id: segments
            model: picker.choices
            delegate: Item {
                id: segment
                required property var modelData
                required property int index
                readonly property bool current: picker.current === segment.modelData[0]
                signal clicked
                objectName: picker.prefix + segment.modelData[1]
                width: parent.width / picker.choices.length
                height: parent.height
                opacity: area.pressed ? 0.82 : 1
                activeFocusOnTab: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: segment.modelData[2]
                Accessible.checkable: true
                Accessible.checked: segment.current
                Accessible.focusable: true
                Accessible.onPressAction: segment.clicked()
                Keys.onSpacePressed: segment.clicked()
                Keys.onReturnPressed: segment.clicked()
                Keys.onEnterPressed: segment.clicked()
                Keys.onLeftPressed: segment.step(-1)
                Keys.onRightPressed: segment.step(1)
                function step(delta: int) {
                    const next = segments.itemAt(segment.index + delta);
                    if (!next)
                        return;
                    next.forceActiveFocus(Qt.TabFocusReason);
                    picker.chosen(picker.choices[segment.index + delta][0]);
                }
                PlainToolTip {
                    text: segment.modelData[2]
                    visible: area.containsMouse
                }

                Rectangle {
                    anchors.fill: parent
                    radius: Kit.radiusItem
                    color: segment.current ? Kit.alpha(AppPalette.accent, 0.16) : "transparent"
                }
                SymbolIcon {
                    anchors.fill: parent
                    symbol: segment.modelData[3]
                    size: 15
                    color: segment.current ? AppPalette.accent : AppPalette.secondaryText
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: segment.clicked()
                }
                FocusRing {
                    shown: segment.activeFocus
                    cornerRadius: Kit.radiusItem
                }
                onClicked: picker.chosen(segment.modelData[0])
            }
        }
    }
}
