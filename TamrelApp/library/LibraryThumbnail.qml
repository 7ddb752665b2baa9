import QtQuick
import QtQuick.Controls

// The picture of a file: its kind on a rounded plate until thumbnails are drawn here.
Rectangle {
    id: thumbnail
    property string path
    property string kindTitle
    radius: 10
    color: Qt.alpha(palette.mid, 0.35)

    Label {
        anchors.centerIn: parent
        text: thumbnail.kindTitle
        textFormat: Text.PlainText
        opacity: 0.6
    }
}
