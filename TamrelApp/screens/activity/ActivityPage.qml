pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The agent and activity screen: a supported instruction about the files selected in the
// library becomes a plan for the review sheet, and every confirmed plan is listed with its
// recovery state, its paths and "Undo".
Item {
    id: page
    objectName: "activity-page"

    readonly property AppModel model: AppContext.model

    ActivityController {
        id: activity
        objectName: "activity-controller"
        model: page.model
    }

    Flickable {
        id: scroller
        objectName: "activity-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Kit.spacingPage
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Activity"
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            x: Kit.spacingPage
            y: Kit.spacingPage
            width: scroller.width - 2 * Kit.spacingPage
            spacing: Kit.spacingWide

            SectionHeading {
                Layout.fillWidth: true
                title: "A careful pair of hands."
                subtitle: "Turn a supported instruction into a reviewable plan. No file changes happen without your confirmation."
            }

            // The plan card.
            Item {
                objectName: "agent-plan-card"
                // No plan can be made of a library this Tamrel has not opened.
                enabled: !UnavailableLibrary.waiting
                Layout.fillWidth: true
                implicitHeight: plan.implicitHeight + 2 * Kit.spacingWide

                CardBackground {
                    anchors.fill: parent
                    radius: Kit.radiusCard
                }

                ColumnLayout {
                    id: plan
                    anchors.fill: parent
                    anchors.margins: Kit.spacingWide
                    spacing: Kit.spacingBlock

                    RowLayout {
                        spacing: Kit.spacingSmall
                        SymbolIcon {
                            symbol: "bolt.shield"
                            size: Kit.headline
                        }
                        KitText {
                            text: "Plan an action"
                            font.pixelSize: Kit.headline
                            font.weight: Font.DemiBold
                        }
                    }
                    KitText {
                        objectName: "agent-selection"
                        text: activity.selectionText
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                    }
                    // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
                    // layouts keep a destroyed row in their arrangement until their next one.
                    Column {
                        id: selectedPathColumn
                        Layout.fillWidth: true
                        visible: selectedPaths.count > 0
                        spacing: Kit.spacingBlock

                        Repeater {
                            id: selectedPaths
                            model: activity.selectedPaths

                            TextEdit {
                                required property string modelData
                                objectName: "agent-selected-path"
                                width: selectedPathColumn.width
                                text: modelData
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                activeFocusOnPress: false
                                wrapMode: TextEdit.WrapAnywhere
                                font.pixelSize: Kit.caption
                                font.family: "monospace"
                                color: AppPalette.secondaryText
                                selectionColor: AppPalette.accent
                                selectedTextColor: AppPalette.onAccent
                                Accessible.role: Accessible.StaticText
                                Accessible.name: modelData
                            }
                        }
                    }
                    MoreLink {
                        objectName: "agent-select-files"
                        visible: activity.selectedCount === 0
                        text: "Select files in the library"
                        onClicked: activity.selectInLibrary()
                    }
                    TextField {
                        id: instruction
                        objectName: "agent-instruction"
                        Layout.fillWidth: true
                        placeholderText: "For example: trash selected files"
                        Accessible.name: "Instruction"
                        text: activity.instruction
                        color: AppPalette.text
                        placeholderTextColor: AppPalette.secondaryText
                        font.pixelSize: Kit.body
                        onTextEdited: activity.instruction = instruction.text
                        // Return sends the text whatever the button's state.
                        onAccepted: activity.createPlan()
                        background: Rectangle {
                            implicitHeight: 30
                            radius: Kit.radiusInput
                            color: AppPalette.surface
                            border.color: instruction.activeFocus ? AppPalette.accent : AppPalette.border
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Kit.spacingMedium

                        KitText {
                            Layout.fillWidth: true
                            text: "Select files in the library first. Supports Trash and single-file rename; unrestricted AI execution is not enabled."
                            font.pixelSize: Kit.caption
                            secondary: true
                            wrapMode: Text.Wrap
                        }
                        BorderedButton {
                            objectName: "agent-create-plan"
                            text: "Create plan"
                            prominent: true
                            enabled: activity.canCreatePlan
                            onClicked: activity.createPlan()
                        }
                    }
                }
            }

            KitText {
                text: "Activity & recovery"
                font.pixelSize: Kit.headline
                font.weight: Font.DemiBold
            }

            // Said once when the history could not be read at start.
            KitText {
                objectName: "activity-journal-notice"
                visible: text !== ""
                Layout.fillWidth: true
                text: page.model ? page.model.plans.journalNotice : ""
                font.pixelSize: Kit.callout
                secondary: true
                wrapMode: Text.Wrap
            }

            EmptyLibraryState {
                objectName: "activity-empty"
                visible: !activity.hasReceipts
                Layout.fillWidth: true
                Layout.preferredHeight: 230
                title: UnavailableLibrary.waiting ? UnavailableLibrary.title : "A clean activity history"
                message: UnavailableLibrary.waiting ? UnavailableLibrary.message
                                                    : "Confirmed actions appear here with their recovery status. Logs contain paths and outcomes, never document text."
                symbol: UnavailableLibrary.waiting ? UnavailableLibrary.symbol : "clock.badge.checkmark"
            }

            // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
            // layouts keep a destroyed row in their arrangement until their next one.
            Column {
                id: receiptColumn
                Layout.fillWidth: true
                visible: receiptCards.count > 0
                spacing: Kit.spacingWide

                Repeater {
                    id: receiptCards
                    model: activity.receipts

                    ReceiptCard {
                        width: receiptColumn.width
                        controller: activity
                    }
                }
            }

            PagingFooter {
                visible: activity.hasReceipts
                Layout.fillWidth: true
                page: activity.historyPage
                identifier: "activity-load-more"
            }
        }
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        flickable: scroller
    }
}
