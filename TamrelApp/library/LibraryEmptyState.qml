import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A centred block that says why a list is empty.
ColumnLayout {
    id: empty
    property string title
    property string message
    spacing: 8

    Label {
        text: "\u2315"
        font.pixelSize: 40
        opacity: 0.5
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        objectName: "empty-state-title"
        text: empty.title
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    Label {
        objectName: "empty-state-message"
        text: empty.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        opacity: 0.7
        Layout.fillWidth: true
    }
}
