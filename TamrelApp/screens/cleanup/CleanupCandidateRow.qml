import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One cleanup candidate: its check box (none for an item that must be handled in Files), the
// category's symbol, name, folder and why it was proposed, its size and date, and a button that
// shows it in Files.
Item {
    id: row

    required property string path
    required property string name
    required property string folder
    required property string reason
    required property string sizeText
    required property string dateText
    required property string symbol
    required property bool reviewOnly
    required property bool selected
    required property bool last
    required property bool busy
    // The keyboard comes to the row after a cleanup run (the refresh the workspace starts at
    // once may make it busy before the review hands the keyboard back): its box takes it all
    // the same.
    property bool keyboardComing: false
    // The workspace's word when it refuses a tick, shown at the box since the page's own message
    // line may lie far above the row.
    property string refusal: ""
    // The control that stands for the row when the keyboard comes to it.
    readonly property Item focusItem: row.reviewOnly ? revealInFilesButton : box
    signal toggled(bool checked)
    signal revealed
    // The refusal was said at the box.
    signal refusalShown(refusal: string)
    signal keyboardArrived

    implicitHeight: content.implicitHeight + 28 + (row.last ? 0 : 1)

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Kit.spacingSection
        spacing: Kit.spacingGutter

        CheckBox {
            id: box
            objectName: "cleanup-select-" + row.path
            visible: !row.reviewOnly
            checked: row.selected
            // The box the keyboard is on stays enabled through the workspace's own work (the
            // refresh after a move): a disabled box would lose the focus, and the page would
            // scroll to wherever the focus fell. The workspace refuses a tick while it is busy.
            enabled: !row.busy || box.activeFocus || row.keyboardComing
            focusPolicy: Qt.StrongFocus
            onActiveFocusChanged: {
                if (box.activeFocus)
                    row.keyboardArrived();
            }
            Accessible.name: "Select " + row.name
            // The workspace may refuse the change (the selection's limit, a busy moment): the box
            // shows its answer, not the click.
            onToggled: {
                const wanted = box.checked;
                row.toggled(wanted);
                box.checked = Qt.binding(() => row.selected);
                if (row.selected !== wanted && row.refusal !== "") {
                    refusalTip.show(row.refusal, 5000);
                    KitAccessibility.alert(refusalTip.contentItem);
                    row.refusalShown(row.refusal);
                }
            }
            FocusRing {
                shown: box.visualFocus
            }
            PlainToolTip {
                id: refusalTip
                objectName: "cleanup-refusal-" + row.path
                delay: 0
            }
        }
        SymbolIcon {
            visible: row.reviewOnly
            symbol: "info.circle"
            size: Kit.subtitle
            color: AppPalette.secondaryText
            HoverHandler {
                id: infoHover
            }
            PlainToolTip {
                visible: infoHover.hovered
                text: "Review this app in Files"
            }
        }
        SymbolIcon {
            Layout.preferredWidth: 30
            symbol: row.symbol
            size: 21
            color: AppPalette.accent
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingNarrow
            KitText {
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
            }
            KitText {
                id: folderText
                Layout.fillWidth: true
                text: row.folder
                secondary: true
                elide: Text.ElideMiddle
                font.pixelSize: Kit.caption2
                HoverHandler {
                    id: folderHover
                }
                PlainToolTip {
                    objectName: "cleanup-path-tip"
                    visible: folderHover.hovered
                    text: row.path
                }
            }
            KitText {
                Layout.fillWidth: true
                text: row.reason
                secondary: true
                wrapMode: Text.Wrap
                maximumLineCount: row.reviewOnly ? 20 : 2
                elide: Text.ElideRight
                font.pixelSize: Kit.caption2
            }
        }
        ColumnLayout {
            Layout.leftMargin: Kit.spacingMedium
            spacing: Kit.spacingSmall
            KitText {
                Layout.alignment: Qt.AlignRight
                text: row.sizeText
                font.pixelSize: Kit.callout
            }
            KitText {
                Layout.alignment: Qt.AlignRight
                text: row.dateText
                secondary: true
                font.pixelSize: Kit.caption2
            }
        }
        BorderedButton {
            id: revealButton
            objectName: "cleanup-reveal-" + row.path
            visible: !row.reviewOnly
            text: "Show " + row.name + " in Files"
            symbol: "folder"
            Accessible.name: "Show " + row.name + " in Files"
            PlainToolTip {
                visible: revealButton.hovered
                text: "Show in Files"
            }
            onClicked: row.revealed()
        }
        BorderedButton {
            id: revealInFilesButton
            objectName: "cleanup-reveal-in-files-" + row.path
            visible: row.reviewOnly
            text: "Show in Files"
            font.pixelSize: Kit.caption
            Accessible.name: "Show " + row.name + " in Files"
            PlainToolTip {
                visible: revealInFilesButton.hovered
                text: "Show in Files"
            }
            onClicked: row.revealed()
        }
    }

    Rectangle {
        visible: !row.last
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppPalette.border
    }
}
