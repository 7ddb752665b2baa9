pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One group of identical files: the copy that stays is marked, every other one is an extra copy,
// and the review button sends the extra copies to the review sheet.
ColumnLayout {
    id: group
    objectName: "duplicate-group"

    required property DuplicatesController controller
    required property string groupID
    required property string title
    required property string summary
    required property string action
    required property bool hasFooter

    spacing: Kit.spacingBlock

    RowLayout {
        Layout.fillWidth: true

        KitText {
            objectName: "duplicate-group-title"
            text: group.title
            font.pixelSize: Kit.headline
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        StatusPill {
            title: "Same contents"
            symbol: "equal.circle"
        }
    }

    // The copies are a list to the arrows: Up and Down, Home and End go from a copy to the copy
    // above or below (from its Keep button to theirs, from its file to theirs) and stay at the
    // group's first and last copy.
    // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
    // layouts keep a destroyed row in their arrangement until their next one.
    Column {
        id: copyColumn
        Layout.fillWidth: true
        visible: copies.count > 0
        spacing: group.spacing

        Repeater {
            id: copies
            model: group.controller.copiesOf(group.groupID)
            // The copy the keyboard goes to takes it, on its Keep button or its file.
            signal keyboardMoved(int row, bool keep)
            function moveTo(row: int, keep: bool) {
                if (copies.count > 0)
                    copies.keyboardMoved(Math.max(0, Math.min(copies.count - 1, row)), keep);
            }

            RowLayout {
                id: fileRow
                required property string path
                required property string name
                required property string symbol
                required property double size
                required property double modifiedAt
                required property bool isKeeper
                required property int index

                objectName: "duplicate-file"
                width: copyColumn.width
                spacing: Kit.spacingMedium

                Connections {
                    target: copies
                    function onKeyboardMoved(row: int, keep: bool) {
                        if (fileRow.index !== row)
                            return;
                        if (keep)
                            keepButton.forceActiveFocus(Qt.TabFocusReason);
                        else
                            copyRow.forceActiveFocus(Qt.TabFocusReason);
                    }
                }
                // The Menu key and Shift+F10 on the copy's Keep button open the copy's menu too.
                Keys.onPressed: event => {
                    if (Kit.opensMenu(event.key, event.modifiers)) {
                        event.accepted = true;
                        copyRow.showMenu();
                        return;
                    }
                    const keep = keepButton.activeFocus;
                    const end = Kit.endIndex(event.key, copies.count);
                    if (end >= 0)
                        copies.moveTo(end, keep);
                    else if (event.key === Qt.Key_Up)
                        copies.moveTo(fileRow.index - 1, keep);
                    else if (event.key === Qt.Key_Down)
                        copies.moveTo(fileRow.index + 1, keep);
                    else
                        return;
                    event.accepted = true;
                }

                PressButton {
                    id: keepButton
                    objectName: "duplicate-keep"
                    text: "Keep " + fileRow.path
                    accessibleChecked: fileRow.isKeeper
                    contentItem: SymbolIcon {
                        symbol: fileRow.isKeeper ? "checkmark.circle.fill" : "circle"
                        size: Kit.title3
                        color: fileRow.isKeeper ? AppPalette.accent : AppPalette.secondaryText
                    }
                    onClicked: group.controller.chooseKeeper(group.groupID, fileRow.path)
                }
                CompactFileRow {
                    id: copyRow
                    Layout.fillWidth: true
                    // A stop of Tab of its own: Return opens the copy, the Menu key shows its menu.
                    takesFocus: true
                    path: fileRow.path
                    name: fileRow.name
                    size: fileRow.size
                    modifiedAt: fileRow.modifiedAt
                    symbol: fileRow.symbol
                    subtitle: fileRow.path
                    // A copy sent to the Trash from its menu is the page's next outcome too.
                    onTrashReviewOpening: group.controller.reviewOpening()
                }
                KitText {
                    objectName: "duplicate-file-role"
                    text: fileRow.isKeeper ? "Keep" : "Extra copy"
                    font.pixelSize: Kit.caption
                    color: fileRow.isKeeper ? AppPalette.accent : AppPalette.secondaryText
                }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        active: group.hasFooter
        visible: group.hasFooter
        sourceComponent: PagingFooter {
            page: group.controller.filesPage(group.groupID)
            identifier: "duplicate-files-load-more"
        }
    }

    RowLayout {
        Layout.fillWidth: true

        KitText {
            objectName: "duplicate-group-summary"
            text: group.summary
            font.pixelSize: Kit.caption
            secondary: true
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            objectName: "duplicate-review"
            text: group.action
            onClicked: group.controller.reviewCopies(group.groupID)
        }
    }
}
