pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One executed plan: what it did, when, whether it can still be turned back, the paths it
// touched and "Undo", which stays quiet while its undo runs.
Item {
    id: card
    objectName: "activity-receipt"

    required property ActivityController controller
    required property string receiptID
    required property string title
    required property string detail
    required property string recovery
    required property string error
    required property var paths
    required property bool undone
    required property bool canUndo
    required property bool undoing

    property bool expanded: false
    // Set while an undo started from this card's button runs: its button goes once the undo
    // is done, and the keyboard stays on the card rather than falling out of the page.
    property bool undoFromButton: false

    // A finished undo only changes a line, which a screen reader does not read by itself.
    onUndoneChanged: {
        if (!card.undone)
            return;
        KitAccessibility.alert(recoveryLine);
        if (card.undoFromButton)
            pathsButton.forceActiveFocus(Qt.TabFocusReason);
        card.undoFromButton = false;
    }

    implicitHeight: layout.implicitHeight + 2 * Kit.spacingWide

    CardBackground {
        anchors.fill: parent
        radius: Kit.radiusCard
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: Kit.spacingWide
        spacing: Kit.spacingSection

        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            symbol: card.undone ? "arrow.uturn.backward.circle" : "checkmark.circle"
            size: Kit.title2
            color: AppPalette.accent
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: Kit.spacingSnug

            KitText {
                objectName: "activity-receipt-title"
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: Kit.callout
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            KitText {
                objectName: "activity-receipt-detail"
                text: card.detail
                font.pixelSize: Kit.caption
                secondary: true
            }
            KitText {
                id: recoveryLine
                objectName: "activity-receipt-recovery"
                // Heard only when an undo is told; a reader learns the role once.
                readonly property bool accessibleToldOnly: true
                Accessible.role: Accessible.AlertMessage
                text: card.recovery
                font.pixelSize: Kit.caption
                secondary: true
            }
            TextEdit {
                objectName: "activity-receipt-error"
                visible: card.error.length > 0
                Layout.fillWidth: true
                text: card.error
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                wrapMode: TextEdit.Wrap
                font.pixelSize: Kit.caption
                color: Kit.orange
                selectionColor: AppPalette.accent
                selectedTextColor: AppPalette.onAccent
                Accessible.role: Accessible.StaticText
                Accessible.name: card.error
            }
            PressButton {
                id: pathsButton
                objectName: "activity-receipt-paths"
                text: "Affected paths"
                accessibleRole: Accessible.ButtonDropDown
                accessibleExpanded: card.expanded
                onClicked: card.expanded = !card.expanded
                contentItem: RowLayout {
                    spacing: Kit.spacingTight
                    SymbolIcon {
                        symbol: card.expanded ? "chevron.down" : "chevron.right"
                        size: Kit.caption
                        color: AppPalette.secondaryText
                    }
                    KitText {
                        text: "Affected paths"
                        font.pixelSize: Kit.caption
                        secondary: true
                    }
                }
            }
            ColumnLayout {
                objectName: "activity-receipt-path-list"
                visible: card.expanded
                Layout.fillWidth: true
                spacing: Kit.spacingCompact

                // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
                // layouts keep a destroyed row in their arrangement until their next one.
                Column {
                    id: pathColumn
                    Layout.fillWidth: true
                    visible: pathLines.count > 0
                    spacing: Kit.spacingCompact

                    Repeater {
                        id: pathLines
                        model: card.expanded ? card.paths : []

                        TextEdit {
                            required property string modelData
                            width: pathColumn.width
                            text: modelData
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            wrapMode: TextEdit.WrapAnywhere
                            font.pixelSize: Kit.caption2
                            font.family: "monospace"
                            color: AppPalette.text
                            selectionColor: AppPalette.accent
                            selectedTextColor: AppPalette.onAccent
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData
                        }
                    }
                }
            }
        }

        BorderedButton {
            objectName: "activity-undo"
            Layout.alignment: Qt.AlignTop
            visible: card.canUndo
            text: "Undo"
            Accessible.description: card.title
            onClicked: {
                card.undoFromButton = true;
                card.controller.undo(card.receiptID);
            }
        }
    }
}
