pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// What earlier cleanups moved: the five newest receipts, each with its original locations.
CleanupDisclosure {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-history"
    visible: receiptList.count > 0
    Layout.fillWidth: true
    title: "Recent cleanup"
    Column {
        width: parent ? parent.width : 0
        topPadding: Kit.spacingRegular
        spacing: Kit.spacingBlock
        Repeater {
            id: receiptList
            model: section.cleanup.receipts
            delegate: Column {
                id: receipt
                required property int index
                required property string receiptId
                required property string header
                required property string dateText
                required property string error
                required property var paths
                width: parent ? parent.width : 0
                spacing: Kit.spacingCompact
                topPadding: Kit.spacingCompact
                bottomPadding: Kit.spacingCompact
                RowLayout {
                    width: parent.width
                    SymbolIcon {
                        symbol: "trash"
                    }
                    KitText {
                        text: receipt.header
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    KitText {
                        text: receipt.dateText
                        secondary: true
                        font.pixelSize: Kit.caption
                    }
                    BorderedButton {
                        objectName: "cleanup-show-in-trash-" + receipt.index
                        visible: receipt.paths.length > 0
                        text: "Show in Trash"
                        font.pixelSize: Kit.caption
                        onClicked: section.cleanup.revealReceipt(receipt.index)
                    }
                }
                KitText {
                    visible: receipt.error !== ""
                    width: parent.width
                    text: receipt.error
                    color: Kit.red
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.caption
                }
                CleanupDisclosure {
                    width: parent.width
                    title: "View original locations"
                    titleSize: Kit.caption
                    Column {
                        width: parent ? parent.width : 0
                        topPadding: Kit.spacingSmall
                        spacing: Kit.spacingNarrow
                        Repeater {
                            model: receipt.paths
                            delegate: TextEdit {
                                required property string modelData
                                width: parent ? parent.width : 0
                                text: modelData
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                font.family: "monospace"
                                font.pixelSize: Kit.caption
                                color: AppPalette.text
                            }
                        }
                    }
                }
                KitText {
                    text: "You can restore these items from Files until you empty Trash."
                    secondary: true
                    font.pixelSize: Kit.caption
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppPalette.border
                }
            }
        }
    }
}
