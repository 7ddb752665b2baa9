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
    property bool current: false
    property bool keyboardFocus: false

    signal chosen
    signal menuRequested(real x, real y)

    objectName: "download-row-" + row.path
    implicitHeight: 60
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name
    Accessible.selectable: true
    Accessible.selected: row.selected
    Accessible.focused: row.current && row.keyboardFocus
    Accessible.onPressAction: row.chosen()

    // The list keeps the keyboard focus itself (the screen reader and the focus ring learn of it
    // through `current` and `keyboardFocus`): the focus it hands its current item goes back.
    onFocusChanged: {
        if (row.focus)
            row.focus = false;
    }

    Rectangle {
        id: face
        anchors.fill: parent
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

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            row.chosen();
            if (mouse.button === Qt.RightButton)
                row.menuRequested(mouse.x, mouse.y);
        }
    }
}
