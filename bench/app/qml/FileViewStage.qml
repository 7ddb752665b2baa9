// The stage the file view scenes draw on: a card of rows on the left, the details panel on
// the right.
pragma ComponentBehavior: Bound

import QtQuick
import Tamrel
import Tamrel.views

Item {
    id: stage
    property var files: []
    property bool showsRows: true
    property bool showsDetails: false
    anchors.fill: parent
    z: 1000

    Rectangle {
        visible: stage.showsRows
        x: 250; y: 90
        width: 440
        height: rows.implicitHeight + 48
        radius: 20
        color: AppPalette.surface
        border.color: AppPalette.border

        Column {
            id: rows
            x: 24; y: 24
            width: parent.width - 48
            spacing: 2

            Row {
                spacing: 16
                bottomPadding: 12
                Repeater {
                    model: [34, 68, 120]
                    FileThumbnail {
                        required property int modelData
                        path: stage.files.length > 0 ? stage.files[0].path : ""
                        modifiedAt: stage.files.length > 0 ? stage.files[0].modifiedAt : 0
                        byteCount: stage.files.length > 0 ? stage.files[0].size : 0
                        symbol: stage.files.length > 0 ? stage.files[0].symbol : "doc"
                        size: modelData
                    }
                }
                // A file with no picture shows its kind.
                FileThumbnail { path: "/no/such/file.pdf"; symbol: "doc.richtext"; size: 68 }
            }
            Repeater {
                model: stage.files
                CompactFileRow {
                    required property var modelData
                    required property int index
                    width: rows.width
                    path: modelData.path
                    name: modelData.name
                    size: modelData.size
                    modifiedAt: modelData.modifiedAt
                    symbol: modelData.symbol
                    subtitle: index === 1 ? "Shared by Ann" : ""
                }
            }
            CompactFileRow {
                width: rows.width
                path: stage.files.length > 0 ? stage.files[stage.files.length - 1].path : ""
                name: "Empty notes.txt"
                size: 0
                symbol: "doc.text"
            }
        }
    }

    FileDetailsPanel {
        visible: stage.showsDetails
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 300
    }
}
