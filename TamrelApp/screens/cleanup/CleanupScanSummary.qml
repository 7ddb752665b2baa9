pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The last scan's summary: complete or partial, when, its figures, and its notes.
ColumnLayout {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-scan-summary"
    visible: !section.cleanup.scanning && section.cleanup.hasReport
    Layout.fillWidth: true
    spacing: Kit.spacingCozy

    Connections {
        target: section.cleanup
        function onScanReported() {
            KitAccessibility.alert(titleLine);
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingCozy
        SymbolIcon {
            symbol: section.cleanup.partial ? "info.circle" : "checkmark.circle"
            color: section.cleanup.partial ? Kit.warning : AppPalette.accent
        }
        // Heard, with the figures, as a scan the user asked for ends: a reader learns the role
        // once, so the line is an alert that is heard only when told.
        KitText {
            id: titleLine
            objectName: "cleanup-summary-title"
            readonly property bool accessibleToldOnly: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: section.cleanup.summaryTitle + ", " + section.cleanup.summaryFigures
            text: section.cleanup.summaryTitle
            font.pixelSize: Kit.callout
            font.weight: Font.Medium
        }
        Item {
            Layout.fillWidth: true
        }
        KitText {
            text: section.cleanup.summaryTime
            secondary: true
            font.pixelSize: Kit.caption
        }
    }
    KitText {
        objectName: "cleanup-summary-figures"
        text: section.cleanup.summaryFigures
        secondary: true
        font.pixelSize: Kit.caption
    }
    KitText {
        visible: section.cleanup.partial
        Layout.fillWidth: true
        text: "Protected or unavailable items are left alone. Open Scan notes to see what wasn't checked."
        secondary: true
        wrapMode: Text.Wrap
        font.pixelSize: Kit.caption
    }
    CleanupDisclosure {
        objectName: "cleanup-scan-notes"
        visible: section.cleanup.issues.length > 0
        Layout.fillWidth: true
        title: "Scan notes \u00b7 " + section.cleanup.issues.length
        titleSize: Kit.caption
        Column {
            width: parent ? parent.width : 0
            topPadding: Kit.spacingCompact
            spacing: Kit.spacingSnug
            Repeater {
                model: section.cleanup.issues
                delegate: TextEdit {
                    required property string modelData
                    width: parent ? parent.width : 0
                    text: modelData
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
            }
        }
    }
}
