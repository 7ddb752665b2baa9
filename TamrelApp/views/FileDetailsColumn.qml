import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Beside a list of files, the room the selected file's details take, kept whether a file is
// selected or not: the list keeps its width, and its tiles and columns their places, as the
// details come and go, so that nothing a click or a double-click starts moves a file under the
// pointer. While no file is selected the room says where its details will show.
Item {
    id: column

    // Whether the selected file's details show.
    required property bool shown
    // The name the details go by, for the page's tests and its keyboard.
    property alias detailsName: panel.objectName
    // The part of the room the details take, top and height: all of it, unless the page scrolls
    // as one and the details keep to the part of the list in view.
    property real shownY: 0
    property real shownHeight: column.height

    signal renameReviewOpening

    Layout.minimumWidth: panel.Layout.minimumWidth
    Layout.preferredWidth: panel.Layout.preferredWidth
    Layout.maximumWidth: panel.Layout.maximumWidth
    Layout.fillHeight: true

    FileDetailsPanel {
        id: panel
        y: column.shownY
        width: column.width
        height: column.shownHeight
        visible: column.shown
        onRenameReviewOpening: column.renameReviewOpening()
    }

    Rectangle {
        objectName: "file-details-placeholder"
        anchors.fill: parent
        visible: !column.shown
        color: AppPalette.surface

        ColumnLayout {
            x: Kit.spacingWide
            y: column.shownY + (column.shownHeight - height) / 2
            width: parent.width - 2 * Kit.spacingWide
            spacing: Kit.spacingCompact

            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                symbol: "sidebar.right"
                size: Kit.symbolMessage
                color: AppPalette.secondaryText
            }
            KitText {
                objectName: "file-details-placeholder-title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No file selected")
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
                wrapMode: Text.Wrap
            }
            KitText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Choose a file to see its details here.")
                font.pixelSize: Kit.caption
                secondary: true
                wrapMode: Text.Wrap
            }
        }
    }
}
