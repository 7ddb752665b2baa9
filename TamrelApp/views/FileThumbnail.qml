import QtQuick
import Tamrel

// The square picture of a file, loaded lazily, or its kind's symbol while there is none.
Item {
    id: thumbnail

    required property string path
    property double modifiedAt: 0
    property double byteCount: 0
    property string symbol: "doc"
    property real size: 34
    // A row that paints itself in the accent colour when selected passes its highlighted text colour.
    property color symbolColor: AppPalette.accent

    implicitWidth: thumbnail.size
    implicitHeight: thumbnail.size
    Accessible.ignored: true

    FileThumbnailImage {
        id: image
        objectName: "file-thumbnail-image"
        anchors.fill: parent
        path: thumbnail.path
        modifiedAt: thumbnail.modifiedAt
        byteCount: thumbnail.byteCount
    }

    Text {
        objectName: "file-thumbnail-symbol"
        anchors.centerIn: parent
        visible: !image.hasImage
        text: Symbols.glyphFor(thumbnail.symbol)
        textFormat: Text.PlainText
        font.family: Symbols.fontFamily
        font.pixelSize: Math.max(1, thumbnail.size * 0.46)
        color: thumbnail.symbolColor
    }
}
