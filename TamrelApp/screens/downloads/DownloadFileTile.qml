import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// A downloaded file in the grid: its thumbnail with the extension in a corner, its name on up to
// two lines, its size and, while every source is listed, the symbol of the source it came from.
Item {
    id: tile

    required property string path
    required property string name
    required property string kindTitle
    required property string symbol
    required property string sizeText
    required property string extension
    required property string sourceName
    required property string sourceSymbol
    required property real byteCount
    required property real modifiedAt
    required property bool selected
    required property string accessibleName
    property bool current: false
    property bool keyboardFocus: false

    signal chosen
    signal menuRequested(real x, real y)

    objectName: "download-tile-" + tile.path
    // The file the keyboard is on takes the screen reader's focus as the ring reaches it: one
    // event, on the file, per move (the view keeps the keyboard focus, on this item, which is
    // not an element of its own).
    readonly property bool keyboardOn: tile.current && tile.keyboardFocus
    onKeyboardOnChanged: {
        if (tile.keyboardOn)
            KitAccessibility.announceCurrent(face);
    }

    Rectangle {
        id: face
        anchors.fill: parent
        Accessible.role: Accessible.ListItem
        Accessible.name: tile.accessibleName
        Accessible.selectable: true
        Accessible.selected: tile.selected
        Accessible.onPressAction: tile.chosen()
        readonly property bool accessibleFocused: tile.keyboardOn
        radius: Kit.radiusList
        color: tile.selected ? Kit.alpha(AppPalette.accent, 0.075) : "transparent"
        border.width: tile.selected ? 1.2 : 0
        border.color: Kit.alpha(AppPalette.accent, 0.6)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Kit.spacingCozy
            spacing: Kit.spacingAmple

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 130
                radius: Kit.radiusSheet
                color: Kit.alpha(AppPalette.background, 0.75)
                FileThumbnail {
                    anchors.centerIn: parent
                    width: 100
                    height: 100
                    path: tile.path
                    modifiedAt: tile.modifiedAt
                    byteCount: tile.byteCount
                    symbol: tile.symbol
                    size: 100
                }
                Rectangle {
                    objectName: "download-tile-extension"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: Kit.spacingCompact
                    width: extensionText.implicitWidth + 12
                    height: extensionText.implicitHeight + 8
                    radius: height / 2
                    color: Kit.alpha(AppPalette.surface, 0.92)
                    KitText {
                        id: extensionText
                        anchors.centerIn: parent
                        text: tile.extension
                        font.pixelSize: Kit.scaled(8)
                        font.weight: Font.DemiBold
                        secondary: true
                    }
                }
            }
            KitText {
                Layout.fillWidth: true
                Layout.preferredHeight: 31
                text: tile.name
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
                maximumLineCount: 2
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                // Text that wraps elides only at its end: a middle elision would cut nothing.
                elide: Text.ElideRight
                verticalAlignment: Text.AlignTop
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingNarrow
                KitText {
                    text: tile.sizeText
                    font.pixelSize: Kit.caption
                    secondary: true
                }
                Item {
                    Layout.fillWidth: true
                }
                SymbolIcon {
                    id: sourceIcon
                    objectName: "download-tile-source"
                    visible: tile.sourceSymbol !== ""
                    symbol: tile.sourceSymbol
                    size: Kit.caption
                    color: AppPalette.secondaryText
                    HoverHandler {
                        id: sourceHover
                    }
                    PlainToolTip {
                        text: tile.sourceName
                        visible: sourceHover.hovered
                    }
                }
            }
        }
    }

    FileMouseArea {
        anchors.fill: parent
        path: tile.path
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            tile.chosen();
            if (mouse.button === Qt.RightButton)
                tile.menuRequested(mouse.x, mouse.y);
        }
    }
}
