import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One file on the timeline: the event's date and time, a dot on the rail, and the file's row.
Item {
    id: entry

    required property string path
    required property string name
    required property double size
    required property double modifiedAt
    required property string symbol
    required property string subtitle
    required property string dayText
    required property string timeText
    property bool focused: false
    // The row the keyboard is on takes the screen reader's focus as the ring reaches it.
    onFocusedChanged: {
        if (entry.focused)
            KitAccessibility.announceCurrent(fileRow);
    }

    objectName: "timeline-row"
    implicitHeight: Math.max(layout.implicitHeight, 56)

    function open() {
        actions.open();
    }
    function select() {
        actions.select();
    }
    function showMenu() {
        fileRow.showMenu();
    }
    // A left click on the file's row.
    signal clicked()

    FileActions {
        id: actions
        model: AppContext.model
        path: entry.path
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Kit.spacingLarge + Kit.spacingHairline

        Column {
            Layout.preferredWidth: 76
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Kit.spacingMedium
            spacing: Kit.spacingNarrow
            KitText {
                objectName: "timeline-row-day"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: entry.dayText
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.text
            }
            KitText {
                objectName: "timeline-row-time"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: entry.timeText
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
        }

        Column {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Kit.spacingRoomy
            Rectangle {
                width: 7
                height: 7
                radius: height / 2
                color: Kit.alpha(AppPalette.accent, 0.6)
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 1
                height: 48
                color: Kit.quaternary
            }
        }

        CompactFileRow {
            id: fileRow
            Layout.fillWidth: true
            accessibleFocused: entry.focused
            Layout.alignment: Qt.AlignTop
            path: entry.path
            name: entry.name
            size: entry.size
            modifiedAt: entry.modifiedAt
            symbol: entry.symbol
            subtitle: entry.subtitle
            spokenWhen: entry.dayText + " " + entry.timeText
            onClicked: entry.clicked()
        }
    }

    FocusRing {
        shown: entry.focused
        cornerRadius: Kit.radiusItem
    }
}
