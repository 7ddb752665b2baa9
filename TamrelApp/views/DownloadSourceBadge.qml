import QtQml
import QtQuick
import Tamrel
import Tamrel.kit

// The square picture of a download source: the logo Tamrel carries for it, else its symbol on a
// rounded square tinted with the colour its id selects. Hidden from accessibility: the row around
// it names the source.
Item {
    id: badge

    required property string sourceId
    required property string symbol
    property real size: 34

    readonly property int decorativeIndex: SourceBadgeTint.decorativeIndex(badge.sourceId)
    readonly property color tint: badge.decorativeIndex < 0 ? AppPalette.accent
                                                            : AppPalette.decorative[badge.decorativeIndex]

    implicitWidth: badge.size
    implicitHeight: badge.size
    Accessible.ignored: true

    DownloadSourceLogo {
        id: logo
        objectName: "source-badge-logo"
        anchors.fill: parent
        sourceId: badge.sourceId
        cornerRadius: badge.size * 0.23
        visible: logo.hasLogo
    }

    Rectangle {
        objectName: "source-badge-symbol"
        anchors.fill: parent
        visible: !logo.hasLogo
        radius: badge.size * 0.31
        color: Kit.alpha(badge.tint, 0.12)

        Text {
            anchors.centerIn: parent
            text: Symbols.glyphFor(badge.symbol)
            textFormat: Text.PlainText
            font.family: Symbols.fontFamily
            font.pixelSize: badge.size * 0.48
            color: badge.tint
        }
    }
}
