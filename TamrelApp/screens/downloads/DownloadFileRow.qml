import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// A downloaded file in the list: thumbnail, name, kind and, while every source is listed, the
// name of the source it came from; its size at the end.
Item {
    id: row

    required property string path
    required property string name
    required property string kindTitle
    required property string symbol
    required property string sizeText
    required property string sourceName
    required property real byteCount
    required property real modifiedAt
    required property bool selected
    required property string accessibleName
    property bool current: false
    property bool keyboardFocus: false

    signal chosen
    signal menuRequested(real x, real y)

    objectName: "download-row-" + row.path
    implicitHeight: 60
    // The file the keyboard is on takes the screen reader's focus as the ring reaches it: one
    // event, on the file, per move (the view keeps the keyboard focus, on this item, which is
    // not an element of its own).
    readonly property bool keyboardOn: row.current && row.keyboardFocus
    onKeyboardOnChanged: {
        if (row.keyboardOn)
            KitAccessibility.announceCurrent(face);
    }

    Rectangle {
        id: face
        anchors.fill: parent
        Accessible.role: Accessible.ListItem
        Accessible.name: row.accessibleName
        Accessible.selectable: true
        Accessible.selected: row.selected
        Accessible.onPressAction: row.chosen()
        readonly property bool accessibleFocused: row.keyboardOn
        radius: Kit.radiusSheet
        color: row.selected ? Kit.alpha(AppPalette.accent, 0.075) : "transparent"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Kit.spacingRegular
            anchors.rightMargin: Kit.spacingRegular
            anchors.topMargin: Kit.spacingSnug
            anchors.bottomMargin: Kit.spacingSnug
            spacing: Kit.spacingMedium

            Rectangle {
                Layout.preferredWidth: 46
                Layout.preferredHeight: 46
                radius: Kit.radiusSheet
                color: AppPalette.background
                FileThumbnail {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    path: row.path
                    modifiedAt: row.modifiedAt
                    byteCount: row.byteCount
                    symbol: row.symbol
                    size: 36
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingTight
                KitText {
                    Layout.fillWidth: true
                    text: row.name
                    font.pixelSize: Kit.callout
                    font.weight: Font.Medium
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingNarrow
                    KitText {
                        text: row.kindTitle
                        font.pixelSize: Kit.caption
                        secondary: true
                    }
                    KitText {
                        visible: row.sourceName !== ""
                        text: "·"
                        font.pixelSize: Kit.caption
                        secondary: true
                    }
                    KitText {
                        objectName: "download-row-source"
                        Layout.fillWidth: true
                        visible: row.sourceName !== ""
                        text: row.sourceName
                        font.pixelSize: Kit.caption
                        secondary: true
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
            }
            Item {
                Layout.minimumWidth: 12
                Layout.fillWidth: false
            }
            KitText {
                text: row.sizeText
                font.pixelSize: Kit.footnote
                secondary: true
            }
            SymbolIcon {
                symbol: "chevron.right"
                size: Kit.scaled(9)
                color: AppPalette.secondaryText
            }
        }
    }

    FileMouseArea {
        anchors.fill: parent
        path: row.path
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            row.chosen();
            if (mouse.button === Qt.RightButton)
                row.menuRequested(mouse.x, mouse.y);
        }
    }
}
