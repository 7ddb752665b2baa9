pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

// The sheet in which a proposed file-action plan is checked before anything on disk changes.
Popup {
    id: sheet
    objectName: "action-review-sheet"

    required property PlanReview review

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 620
    padding: 28
    // Escape cancels, except while a confirmation runs: that cannot be taken back.
    closePolicy: sheet.review.confirming ? Popup.NoAutoClose : Popup.CloseOnEscape

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: 12
    }

    Overlay.modal: Rectangle {
        color: AppPalette.dark ? "#99000000" : "#55000000"
    }

    onClosed: sheet.review.dismissed()

    Connections {
        target: sheet.review
        function onPresentedChanged() {
            if (sheet.review.presented)
                sheet.open();
            else
                sheet.close();
        }
    }

    Component.onCompleted: {
        if (sheet.review.presented)
            sheet.open();
    }

    // A fresh review (scroll position and all) for every plan: the content is keyed by its id.
    Column {
        id: holder
        width: sheet.availableWidth

        Repeater {
            objectName: "action-review-content"
            model: sheet.review.planId !== "" ? [sheet.review.planId] : []

            delegate: ColumnLayout {
                width: holder.width
                spacing: 20

                RowLayout {
                    spacing: 8
                    SymbolIcon {
                        objectName: "review-heading-symbol"
                        symbol: "checkmark.shield"
                        size: Kit.title2
                        color: AppPalette.accent
                    }
                    Text {
                        objectName: "review-heading"
                        text: sheet.review.heading
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.title2
                        font.weight: Font.DemiBold
                        color: AppPalette.text
                    }
                }

                Text {
                    objectName: "review-plan-title"
                    Layout.fillWidth: true
                    text: sheet.review.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }

                Text {
                    objectName: "review-explanation"
                    Layout.fillWidth: true
                    text: sheet.review.explanation
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: AppPalette.secondaryText
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: sheet.review.vaultOriginalReview
                    spacing: 6
                    SymbolIcon {
                        objectName: "review-vault-note-symbol"
                        Layout.alignment: Qt.AlignTop
                        symbol: "info.circle"
                        size: 12
                        color: AppPalette.secondaryText
                    }
                    Text {
                        objectName: "review-vault-note"
                        Layout.fillWidth: true
                        text: sheet.review.vaultNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: AppPalette.secondaryText
                    }
                }

                Text {
                    objectName: "review-count"
                    text: sheet.review.countText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: AppPalette.text
                }

                ListView {
                    id: rows
                    objectName: "review-rows"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(rows.contentHeight, 300)
                    clip: true
                    spacing: 18
                    model: sheet.review.rows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }

                    delegate: ColumnLayout {
                        id: row
                        required property int index
                        required property string kind
                        required property string label
                        required property string path
                        required property string destination
                        required property string symbol

                        objectName: "review-row-" + row.index
                        width: ListView.view.width - 12
                        spacing: row.kind === "keep" ? 5 : 6

                        RowLayout {
                            spacing: 6
                            SymbolIcon {
                                objectName: "review-row-symbol"
                                symbol: row.symbol
                                size: 12
                                color: row.kind === "keep" ? AppPalette.accent : AppPalette.text
                            }
                            Text {
                                objectName: "review-row-label"
                                text: row.label
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: row.kind === "keep" ? Font.Normal : Font.Medium
                                color: row.kind === "keep" ? AppPalette.accent : AppPalette.text
                            }
                        }

                        TextEdit {
                            objectName: "review-row-path"
                            Layout.fillWidth: true
                            text: row.path
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: AppPalette.text
                            selectionColor: AppPalette.accent
                            selectedTextColor: AppPalette.onAccent
                        }

                        TextEdit {
                            objectName: "review-row-destination"
                            Layout.fillWidth: true
                            visible: row.destination !== ""
                            text: "\u2192 " + row.destination
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: AppPalette.secondaryText
                            selectionColor: AppPalette.accent
                            selectedTextColor: AppPalette.onAccent
                        }

                        Rectangle {
                            visible: row.kind !== "keep"
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            implicitHeight: 1
                            color: AppPalette.border
                        }
                    }
                }

                Text {
                    objectName: "review-note"
                    Layout.fillWidth: true
                    text: sheet.review.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 11
                    color: AppPalette.secondaryText
                }

                RowLayout {
                    Layout.fillWidth: true

                    Button {
                        objectName: "cancel-file-action"
                        Accessible.name: "Cancel"
                        text: "Cancel"
                        enabled: !sheet.review.confirming
                        onClicked: sheet.review.cancel()
                    }

                    Item {
                        Layout.fillWidth: true
                    }

                    BusyIndicator {
                        objectName: "review-progress"
                        visible: sheet.review.confirming
                        running: sheet.review.confirming
                        implicitWidth: 24
                        implicitHeight: 24
                    }

                    // Never the default button: the Return key does not confirm a plan.
                    Button {
                        objectName: "confirm-file-action"
                        Accessible.name: sheet.review.confirmLabel
                        text: sheet.review.confirmLabel
                        enabled: !sheet.review.confirming
                        focusPolicy: Qt.NoFocus
                        highlighted: true
                        onClicked: sheet.review.confirm()
                    }
                }
            }
        }
    }
}
