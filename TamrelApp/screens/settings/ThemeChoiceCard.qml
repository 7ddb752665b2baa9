pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// A clickable card of one theme: a small picture of its workspace, its name and description,
// and whether it is the current choice. Every colour comes from the card's own theme, whatever
// theme the window shows. Read by a screen reader as one button: the theme's name, its state
// (checked, and "Selected" or "Not selected") and its description as the hint.
PressButton {
    id: card

    required property string theme
    required property string name
    required property string summary
    property bool isSelected: false
    // The state a screen reader announces with the card.
    readonly property string accessibleValue: card.isSelected ? "Selected" : "Not selected"
    readonly property var colors: AppPalette.preview(card.theme)

    objectName: "theme-" + card.theme
    hoverFeedback: true
    focusRadius: Kit.radiusList
    text: card.name
    description: card.summary
    accessibleChecked: card.isSelected
    Accessible.selected: card.isSelected
    Accessible.selectable: true

    padding: Kit.spacingSection

    // No ids inside: the content is created with the card, not deferred.
    contentItem: ColumnLayout {
        spacing: Kit.spacingAmple

        // The workspace in miniature: a sidebar and three folders on the theme's background.
        Rectangle {
            objectName: card.objectName + "-preview"
            Layout.fillWidth: true
            Layout.preferredHeight: 85
            radius: Kit.radiusSheet
            color: card.colors.background
            clip: true
            Accessible.ignored: true

            Rectangle {
                width: 35
                height: parent.height
                color: card.colors.sidebar
                Column {
                    x: Kit.spacingCozy
                    y: Kit.spacingCozy
                    spacing: Kit.spacingSnug
                    Rectangle {
                        width: 7
                        height: 7
                        radius: width / 2
                        color: card.colors.accent
                    }
                    Repeater {
                        model: 3
                        Rectangle {
                            width: 17
                            height: 3
                            radius: height / 2
                            color: Kit.alpha(card.colors.secondaryText, 0.35)
                        }
                    }
                }
            }
            Column {
                anchors.left: parent.left
                anchors.leftMargin: 35 + Kit.spacingCompact
                anchors.right: parent.right
                anchors.rightMargin: Kit.spacingAmple
                anchors.verticalCenter: parent.verticalCenter
                spacing: Kit.spacingRegular
                Rectangle {
                    width: 56
                    height: 4
                    radius: height / 2
                    color: Kit.alpha(card.colors.secondaryText, 0.3)
                }
                Row {
                    spacing: Kit.spacingSnug
                    Repeater {
                        model: 3
                        SymbolIcon {
                            required property int index
                            symbol: "folder.fill"
                            size: Kit.symbolBadge
                            color: card.colors.decorative[index]
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 4
                    radius: height / 2
                    color: Kit.alpha(card.colors.secondaryText, 0.15)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            KitText {
                Layout.fillWidth: true
                text: card.name
                font.pixelSize: Kit.callout
                font.weight: Font.DemiBold
                color: card.colors.text
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            SymbolIcon {
                objectName: card.objectName + "-mark"
                symbol: card.isSelected ? "checkmark.circle.fill" : "circle"
                size: Kit.body
                color: card.isSelected ? card.colors.accent : card.colors.secondaryText
            }
        }

        KitText {
            Layout.fillWidth: true
            // Always two lines high, so cards in one row line up.
            Layout.preferredHeight: 2 * lineHeight
            text: card.summary
            font.pixelSize: Kit.caption
            color: card.colors.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            verticalAlignment: Text.AlignTop
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(Kit.caption * 1.35)
            Accessible.ignored: true
        }
    }

    background: Rectangle {
        objectName: card.objectName + "-face"
        radius: Kit.radiusList
        color: card.colors.surface
        border.width: card.isSelected ? 2 : 1
        border.color: card.isSelected ? card.colors.accent : card.colors.border
        Behavior on border.color {
            enabled: !Kit.reduceMotion
            ColorAnimation { duration: 120; easing.type: Easing.InOutQuad }
        }
    }
}
