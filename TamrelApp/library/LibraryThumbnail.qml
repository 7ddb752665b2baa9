import QtQuick
import QtQuick.Controls
import Tamrel

// The picture of a file on a rounded plate; its kind while there is no picture.
Rectangle {
    id: thumbnail
    property string path
    property real modifiedAt
    property string kindTitle
    radius: 10
    color: Qt.alpha(palette.mid, 0.35)

    FileThumbnailImage {
        id: image
        anchors.fill: parent
        anchors.margins: 4
        path: thumbnail.path
        modifiedAt: thumbnail.modifiedAt
    }

    Label {
        anchors.centerIn: parent
        visible: !image.hasImage
        text: thumbnail.kindTitle
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
