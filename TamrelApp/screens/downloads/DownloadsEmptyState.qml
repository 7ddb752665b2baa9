import QtQuick
import Tamrel
import Tamrel.kit
import Tamrel.views

// What the Downloads screen shows where it has nothing to list: a symbol on an accent tile, a
// title and a message, centred in the space it is given.
Item {
    id: empty
    property string title
    property string message
    property string symbol
    // Whether the state stands for a library that cannot be read: a damaged index then offers
    // its rebuild under the message.
    property bool offersRebuild: false
    property string rebuildName: "rebuild-index"

    Accessible.role: Accessible.StaticText
    Accessible.name: empty.title + ", " + empty.message

    Column {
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
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        KitText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.message
            secondary: true
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        RebuildIndexButton {
            objectName: empty.rebuildName
            anchors.horizontalCenter: parent.horizontalCenter
            offered: empty.offersRebuild && empty.visible
        }
    }
}
