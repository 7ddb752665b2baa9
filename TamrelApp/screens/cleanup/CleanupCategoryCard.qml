import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One cleanup category: its symbol and title, what the last scan found and the rule below it,
// outlined while it filters the list. A click, Space or Return selects it, or clears the filter
// when it is already selected.
Item {
    id: card

    required property string category
    required property string title
    required property string symbol
    required property string value
    required property string caption
    required property int decorativeIndex
    required property bool selected
    // The card stands for a choice: a screen reader hears it checked while it filters the list,
    // and hears it change as a press selects it or clears the filter.
    readonly property bool accessibleChecked: card.selected
    signal activated

    implicitHeight: cardColumn.implicitHeight + 34
    opacity: !card.enabled ? 0.45 : area.pressed ? 0.82 : (area.containsMouse ? 0.93 : 1)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.description: card.selected ? "Selected" : "Not selected"
    Accessible.focusable: true
    Accessible.onPressAction: card.press()
    onAccessibleCheckedChanged: KitAccessibility.checkedChanged(card)
    Keys.onReturnPressed: card.press()
    Keys.onEnterPressed: card.press()
    Keys.onSpacePressed: card.press()

    function press() {
        if (card.enabled)
            card.activated();
    }

    FocusRing {
        shown: card.activeFocus
        cornerRadius: Kit.radiusList
    }

    CardBackground {
        anchors.fill: parent
        radius: Kit.radiusList
    }

    Rectangle {
        objectName: "cleanup-category-outline"
        anchors.fill: parent
        radius: Kit.radiusList
        color: "transparent"
        border.width: 1.5
        border.color: card.selected ? AppPalette.accent : "transparent"
    }

    ColumnLayout {
        id: cardColumn
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Kit.spacingInset
        spacing: Kit.spacingCozy

        RowLayout {
            Layout.fillWidth: true
            SymbolIcon {
                symbol: card.symbol
                size: 14
                color: AppPalette.decorative[card.decorativeIndex % AppPalette.decorative.length]
            }
            KitText {
                Layout.fillWidth: true
                text: card.title
                secondary: true
                elide: Text.ElideRight
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
            }
            SymbolIcon {
                visible: card.selected
                symbol: "checkmark.circle.fill"
                color: AppPalette.accent
            }
        }
        KitText {
            objectName: "cleanup-category-value"
            text: card.value
            font.pixelSize: Kit.figureSmall
            font.weight: Font.DemiBold
        }
        KitText {
            objectName: "cleanup-category-caption"
            Layout.fillWidth: true
            text: card.caption
            secondary: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Kit.caption2
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: card.enabled
        onClicked: card.press()
    }
}
