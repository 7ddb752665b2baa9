import QtQuick
import Tamrel
import Tamrel.kit

// What a list shows when it has nothing: a symbol on an accent tile, a title and a message,
// centred in all the space it is given. Screens put their actions next to it.
Item {
    id: empty
    property string title
    property string message
    property string symbol
    // Whether the state is what a search found, which `tellTitle` tells a screen reader. The
    // title is then heard only when told, not as the state shows (a page opening on it). Set
    // once: a reader learns an element's role once.
    property bool titleIsOutcome: false
    // Whether the state stands for a library that cannot be read: its damaged index then offers
    // its rebuild under the message.
    property bool offersRebuild: false
    property string rebuildName: "rebuild-index"

    function tellTitle() {
        KitAccessibility.alert(titleLine);
    }

    implicitWidth: content.implicitWidth + 80
    implicitHeight: content.implicitHeight + 80

    Column {
        id: content
        anchors.centerIn: parent
        width: Math.min(390, Math.max(0, empty.width - 80))
        spacing: Kit.spacingSection

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 76
            height: 76
            radius: Kit.radiusEmblem
            color: Kit.alpha(AppPalette.accent, 0.08)
            SymbolIcon {
                anchors.centerIn: parent
                symbol: empty.symbol
                size: 34
                color: AppPalette.accent
            }
        }
        KitText {
            id: titleLine
            objectName: "empty-state-title"
            readonly property bool accessibleToldOnly: true
            Accessible.role: empty.titleIsOutcome ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: titleLine.text
            width: content.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.title3
            font.weight: Font.DemiBold
            color: AppPalette.text
        }
        KitText {
            objectName: "empty-state-message"
            width: content.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.body
            color: AppPalette.secondaryText
        }
        RebuildIndexButton {
            objectName: empty.rebuildName
            anchors.horizontalCenter: parent.horizontalCenter
            offered: empty.offersRebuild && empty.visible
        }
    }
}
