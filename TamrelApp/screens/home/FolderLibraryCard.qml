import QtQml
import QtQuick
import QtQuick.Shapes
import Tamrel
import Tamrel.kit

// One library category of the Home screen: a folder drawing in the category's colour, its size,
// its name and its number of files. A click shows the library filtered by the category.
Item {
    id: card

    required property string title
    required property string symbol
    required property int decorativeIndex
    required property string value  // the size, or "—" without files
    required property string detail // the number of files
    required property string accessibleLabel
    signal activated

    // Every library card's height; Home's grid sets its rows by it before the cards are made.
    enum Metric {
        Height = 143
    }

    readonly property color tint: AppPalette.decorative[card.decorativeIndex]
    // No files: the size shows as a dash.
    readonly property bool sizeless: card.value === "—"

    implicitHeight: FolderLibraryCard.Height
    opacity: area.pressed ? 0.82 : (area.containsMouse ? 0.93 : 1)
    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleLabel
    Accessible.onPressAction: card.activated()
    Accessible.focusable: true
    // Tab reaches it; Return and Space activate it like a click.
    activeFocusOnTab: true
    Keys.onReturnPressed: card.activated()
    Keys.onEnterPressed: card.activated()
    Keys.onSpacePressed: card.activated()

    FocusRing {
        shown: card.activeFocus
        cornerRadius: Kit.radiusCard
    }

    GlassBackground {
        anchors.fill: parent
        radius: Kit.radiusCard
    }

    Item {
        id: folder
        objectName: "folder-drawing"
        x: 16
        y: 16
        width: 60
        height: 50
        Accessible.ignored: true

        // A soft shadow in the tint under the folder's front.
        Rectangle {
            x: 1
            y: 15 + 4
            width: 58
            height: 35
            radius: Kit.radiusTile
            color: card.tint
            opacity: AppPalette.dark ? 0.18 : 0.24
        }
        Shape {
            x: (folder.width - 57) / 2
            y: folder.height - 46
            width: 57
            height: 46
            ShapePath {
                strokeWidth: -1
                fillColor: Kit.alpha(card.tint, 0.6)
                PathSvg {
                    path: FolderOutline.svgPath(57, 46)
                }
            }
        }
        Rectangle {
            x: (folder.width - 43) / 2
            y: folder.height - 32 - 6
            width: 43
            height: 32
            radius: Kit.radiusHint
            rotation: -7
            color: Kit.alpha(AppPalette.surface, 0.95)
        }
        Rectangle {
            x: (folder.width - 43) / 2
            y: folder.height - 31 - 5
            width: 43
            height: 31
            radius: Kit.radiusHint
            rotation: 4
            color: Kit.alpha(AppPalette.surface, 0.95)
        }
        Shape {
            y: folder.height - 35
            width: 60
            height: 35
            ShapePath {
                strokeWidth: 0.8
                strokeColor: Kit.alpha(Kit.white, 0.45)
                fillGradient: LinearGradient {
                    x1: 0
                    y1: 0
                    x2: 60
                    y2: 35
                    GradientStop {
                        position: 0
                        color: Kit.alpha(card.tint, 0.78)
                    }
                    GradientStop {
                        position: 1
                        color: card.tint
                    }
                }
                PathSvg {
                    path: "M 8 0 L 52 0 Q 60 0 60 8 L 60 27 Q 60 35 52 35 L 8 35 Q 0 35 0 27 L 0 8 Q 0 0 8 0 Z"
                }
            }
            Text {
                anchors.centerIn: parent
                text: Symbols.glyphFor(card.symbol)
                textFormat: Text.PlainText
                font.family: Symbols.fontFamily
                font.pixelSize: Kit.symbolBadge
                color: Kit.alpha(Kit.white, 0.95)
            }
        }
    }

    // A size the card cuts short (a large desktop font) shows whole as a tooltip, to the mouse
    // and the keyboard.
    PlainToolTip {
        objectName: "folder-card-tip"
        text: card.value
        visible: sizeText.truncated && (card.activeFocus || area.containsMouse)
    }

    KitText {
        id: sizeText
        objectName: "folder-card-size"
        anchors.right: parent.right
        anchors.rightMargin: Kit.spacingRoomy
        y: 16 + 3
        width: Math.max(0, card.width - 32 - folder.width - 4)
        horizontalAlignment: Text.AlignRight
        text: card.value
        textFormat: Text.PlainText
        font.pixelSize: Kit.caption
        font.weight: Font.Medium
        // The dash is drawn below as whole pixels.
        color: card.sizeless ? "transparent" : AppPalette.secondaryText
        elide: Text.ElideRight
    }

    // The dash of a category without files. At the caption size its stroke is thinner than a
    // pixel, and drawn as a glyph it shows in a fraction of its colour, too faint to read (about
    // 3.5:1 on a light card): a bar of whole pixels in the colour keeps the colour's contrast.
    TextMetrics {
        id: dash
        font: sizeText.font
        text: "—"
    }
    Rectangle {
        objectName: "folder-card-dash"
        visible: card.sizeless
        x: Math.round(sizeText.x + sizeText.width - dash.advanceWidth)
        // Where the glyph's stroke lies: about a third of the text's size above its baseline.
        y: Math.round(sizeText.y + sizeText.baselineOffset - sizeText.font.pixelSize / 3)
        width: Math.round(dash.advanceWidth)
        height: Math.max(1, Math.round(sizeText.font.pixelSize / 10))
        color: AppPalette.secondaryText
    }

    Column {
        x: 16
        y: 16 + folder.height + 13
        width: card.width - 32
        spacing: Kit.spacingTight

        KitText {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.body
            font.weight: Font.DemiBold
            color: AppPalette.text
            elide: Text.ElideRight
        }
        KitText {
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            font.pixelSize: Kit.footnote
            color: AppPalette.secondaryText
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activated()
    }
}
