pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The running scan: its spinner, what it has checked so far and the item it reads, and Cancel.
Rectangle {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-scan-progress"
    visible: section.cleanup.scanning
    Layout.fillWidth: true
    implicitHeight: progressRow.implicitHeight + 34
    radius: Kit.radiusSheet
    color: Kit.alpha(AppPalette.accent, 0.06)
    RowLayout {
        id: progressRow
        anchors.fill: parent
        anchors.margins: Kit.spacingInset
        spacing: Kit.spacingSection
        Spinner {
            objectName: "cleanup-scan-spinner"
            label: "Reading your storage"
            running: section.cleanup.scanning
            implicitWidth: 20
            implicitHeight: 20
            padding: 0 // the style's padding would leave no room to draw at this size
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingNarrow
            KitText {
                text: "Reading your storage\u2026"
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
            }
            KitText {
                objectName: "cleanup-progress-figures"
                text: section.cleanup.progressText
                secondary: true
                font.pixelSize: Kit.caption
            }
            KitText {
                visible: section.cleanup.progressName !== ""
                Layout.fillWidth: true
                text: section.cleanup.progressName
                secondary: true
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Kit.caption2
                HoverHandler {
                    id: progressHover
                }
                PlainToolTip {
                    visible: progressHover.hovered
                    text: section.cleanup.progressPath
                }
            }
        }
        BorderedButton {
            objectName: "cleanup-cancel-scan"
            text: "Cancel"
            onClicked: section.cleanup.cancelScan()
        }
    }
}
