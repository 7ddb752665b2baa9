import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One match of the Quick Search panel: thumbnail, name, folder and kind. A click selects it, a
// double click opens it.
Item {
    id: row

    required property string path
    required property string name
    required property string folder
    required property string kind
    required property string symbol
    required property double modifiedAt
    required property double byteCount
    property bool selected: false
    // Whether a screen reader is on the matches: the user moved there (the typing focus stays in
    // the search field).
    property bool readerOnMatches: false
    signal select
    signal open

    implicitHeight: 52
    // Read as the file, its folder and its kind; the selection the user moves takes the screen
    // reader's focus to the row, not the one a search makes.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name + ", " + row.folder + ", " + row.kind
    Accessible.description: "Open file"
    Accessible.selectable: true
    Accessible.selected: row.selected
    readonly property bool accessibleFocused: row.selected && row.readerOnMatches
    onAccessibleFocusedChanged: {
        if (row.accessibleFocused)
            KitAccessibility.announceCurrent(row);
    }
    Accessible.onPressAction: row.open()

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        radius: Kit.radiusField
        visible: row.selected
        color: Kit.alpha(AppPalette.accent, 0.12)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Kit.spacingCompact
        anchors.rightMargin: Kit.spacingMedium
        spacing: Kit.spacingRegular

        FileThumbnail {
            path: row.path
            modifiedAt: row.modifiedAt
            byteCount: row.byteCount
            symbol: row.symbol
            size: 36
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            KitText {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                font.pixelSize: Kit.body
                font.weight: Font.Medium
                color: AppPalette.text
                elide: Text.ElideMiddle
            }
            KitText {
                Layout.fillWidth: true
                text: row.folder
                textFormat: Text.PlainText
                font.pixelSize: Kit.footnote
                color: AppPalette.secondaryText
                elide: Text.ElideRight
            }
        }
        KitText {
            text: row.kind
            textFormat: Text.PlainText
            font.pixelSize: Kit.footnote
            color: AppPalette.secondaryText
        }
    }

    // A double-click opens the match its first click selected, as Return does.
    FileMouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        path: row.path
        opens: () => row.open()
        // Chosen where it stands: the list does not scroll it under the pointer.
        onClicked: Kit.byPointer(() => row.select())
    }
}
