import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One card of the source strip: the source's badge, name and number of downloads, with a check
// mark and an accent outline while it is the chosen source.
PressButton {
    id: card

    required property string sourceId
    required property string name
    required property string symbol
    required property string countText
    required property string accessibleName
    required property bool selected

    objectName: "download-source-" + card.sourceId
    text: card.accessibleName
    Accessible.name: card.accessibleName
    Accessible.description: card.selected ? "Selected" : "Not selected"
    accessibleChecked: card.selected
    hoverFeedback: true
    focusRadius: Kit.radiusList
    padding: Kit.spacingSection
    implicitWidth: Math.max(128, Math.min(180, card.implicitContentWidth + 28))

    PlainToolTip {
        text: card.name
        visible: card.hovered
    }

    background: Item {
        GlassBackground {
            anchors.fill: parent
            radius: Kit.radiusList
        }
        Rectangle {
            objectName: "download-source-outline"
            anchors.fill: parent
            radius: Kit.radiusList
            color: "transparent"
            border.width: 1.5
            border.color: card.selected ? Kit.alpha(AppPalette.accent, 0.65) : "transparent"
        }
    }

    contentItem: ColumnLayout {
        spacing: Kit.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            DownloadSourceBadge {
                sourceId: card.sourceId
                symbol: card.symbol
                size: 34
            }
            Item {
                Layout.fillWidth: true
            }
            SymbolIcon {
                objectName: "download-source-check"
                visible: card.selected
                symbol: "checkmark.circle.fill"
                size: 13
                color: AppPalette.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingTight
            KitText {
                Layout.fillWidth: true
                Layout.maximumWidth: 152
                text: card.name
                font.pixelSize: Kit.callout
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            KitText {
                text: card.countText
                font.pixelSize: Kit.footnote
                secondary: true
            }
        }
    }
}
