import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One cleanup category of the Home screen: its symbol and title, what the last scan found and a
// line below it. A click opens the cleanup workspace on the category.
Item {
    id: card

    required property string title
    required property string symbol
    required property int decorativeIndex
    required property string value
    required property string detail
    required property string accessibleLabel
    signal activated

    // Every cleanup card's height; Home's grid sets its rows by it before the cards are made.
    enum Metric {
        Height = 119
    }

    implicitHeight: CleanupHomeCard.Height
    opacity: area.pressed ? 0.82 : (area.containsMouse ? 0.93 : 1)
    Accessible.role: Accessible.Button
    // While another Tamrel holds the data folder, the card says so in the pages' shared words.
    readonly property string shownDetail: UnavailableLibrary.waiting ? UnavailableLibrary.title : card.detail
    Accessible.name: UnavailableLibrary.waiting ? card.title + ", " + card.value + ", " + card.shownDetail
                                                : card.accessibleLabel
    Accessible.onPressAction: card.activated()
    Accessible.focusable: true
    // Tab reaches it; Return and Space activate it like a click.
    activeFocusOnTab: true
    Keys.onReturnPressed: card.activated()
    Keys.onEnterPressed: card.activated()
    Keys.onSpacePressed: card.activated()

    FocusRing {
        shown: card.activeFocus
        cornerRadius: Kit.radiusList
    }

    CardBackground {
        anchors.fill: parent
        radius: Kit.radiusList
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Kit.spacingInset
        spacing: Kit.spacingGutter

        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingCompact

            Text {
                text: Symbols.glyphFor(card.symbol)
                textFormat: Text.PlainText
                font.family: Symbols.fontFamily
                font.pixelSize: Kit.title3
                color: AppPalette.decorative[card.decorativeIndex]
            }
            KitText {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
                color: AppPalette.secondaryText
                elide: Text.ElideRight
            }
            Text {
                text: Symbols.glyphFor("chevron.right")
                textFormat: Text.PlainText
                font.family: Symbols.fontFamily
                font.pixelSize: Kit.footnote
                color: AppPalette.secondaryText
                opacity: 0.7
            }
        }
        KitText {
            objectName: "cleanup-card-value"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            text: card.value
            textFormat: Text.PlainText
            font.pixelSize: Kit.figureSmall
            font.weight: Font.DemiBold
            font.letterSpacing: -0.5
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(Kit.figureSmall * 0.7)
            elide: Text.ElideRight
            color: AppPalette.text
        }
        KitText {
            Layout.fillWidth: true
            objectName: "cleanup-card-detail"
            text: card.shownDetail
            textFormat: Text.PlainText
            font.pixelSize: Kit.caption
            color: AppPalette.secondaryText
            elide: Text.ElideRight
        }
        Item {
            Layout.fillHeight: true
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
