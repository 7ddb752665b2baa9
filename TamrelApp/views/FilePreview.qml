import QtQuick
import Tamrel
import Tamrel.kit

// A live picture of one local file, as large as the box allows (images and PDFs; other files
// show their kind's symbol). Rendered in the parser worker like every thumbnail, so the file's
// content never meets a decoder inside the application.
Rectangle {
    id: preview

    required property string path
    property double modifiedAt: 0
    property double byteCount: 0
    property string symbol: "doc"

    objectName: "file-preview"
    radius: Kit.radiusField
    clip: true
    color: Kit.previewBackdrop

    FileThumbnailImage {
        id: image
        objectName: "file-preview-image"
        anchors.fill: parent
        anchors.margins: Kit.spacingSmall
        path: preview.path
        modifiedAt: preview.modifiedAt
        byteCount: preview.byteCount
    }

    Text {
        anchors.centerIn: parent
        visible: !image.hasImage
        text: Symbols.glyphFor(preview.symbol)
        textFormat: Text.PlainText
        font.family: Symbols.fontFamily
        font.pixelSize: Kit.symbolPreview
        color: AppPalette.accent
    }
}
