pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The storage card: the name, size and free space of the volume that holds the scope, and the
// connected location with its rescan button.
CleanupCard {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-storage"
    Layout.fillWidth: true
    RowLayout {
        Layout.fillWidth: true
        SymbolIcon {
            symbol: "internaldrive"
            size: Kit.headline
        }
        KitText {
            objectName: "cleanup-volume-name"
            text: section.cleanup.volumeName
            font.pixelSize: Kit.headline
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        KitText {
            objectName: "cleanup-volume-available"
            text: section.cleanup.availableText
            secondary: !section.cleanup.hasVolume
            font.pixelSize: section.cleanup.hasVolume ? Kit.title3 : Kit.callout
            font.weight: section.cleanup.hasVolume ? Font.Medium : Font.Normal
        }
    }
    Rectangle {
        objectName: "cleanup-usage-bar"
        visible: section.cleanup.hasVolume
        Layout.fillWidth: true
        implicitHeight: 9
        radius: Kit.radiusHint
        color: Kit.alpha(AppPalette.accent, 0.09)
        Accessible.role: Accessible.ProgressBar
        Accessible.name: "Storage usage"
        Accessible.description: section.cleanup.usageValue
        Rectangle {
            objectName: "cleanup-usage-fill"
            width: Math.max(0, parent.width * section.cleanup.usage)
            height: parent.height
            radius: Kit.radiusHint
            color: AppPalette.accent
        }
    }
    RowLayout {
        visible: section.cleanup.hasVolume
        Layout.fillWidth: true
        KitText {
            objectName: "cleanup-volume-used"
            text: section.cleanup.usedText
            secondary: true
            font.pixelSize: Kit.caption
        }
        Item {
            Layout.fillWidth: true
        }
        KitText {
            objectName: "cleanup-volume-total"
            text: section.cleanup.totalText
            secondary: true
            font.pixelSize: Kit.caption
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingCompact
        KitText {
            text: "CONNECTED LOCATION"
            secondary: true
            font.pixelSize: Kit.caption2
            font.weight: Font.DemiBold
            font.letterSpacing: 0.9
        }
        KitText {
            objectName: "cleanup-scope-label"
            Layout.fillWidth: true
            // No location is known, or could be connected, while another Tamrel holds the data
            // folder.
            text: UnavailableLibrary.waiting ? UnavailableLibrary.title : section.cleanup.scopeLabel
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: Kit.caption
        }
        BorderedButton {
            objectName: "cleanup-rescan"
            visible: section.cleanup.hasRoot
            available: !section.cleanup.busy && section.cleanup.scopeAvailable
            text: "Rescan"
            font.pixelSize: Kit.caption
            onClicked: section.cleanup.rescan()
        }
    }
}
