pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// What the page shows before a scan: an invitation to connect the computer, that the connected
// folders cannot be read, or that another Tamrel holds the data folder.
CleanupCard {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-empty"
    visible: !section.cleanup.hasReport && !section.cleanup.scanning
    Layout.fillWidth: true
    Layout.minimumHeight: 210
    spacing: Kit.spacingMedium
    SymbolIcon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: Kit.spacingLarge
        symbol: UnavailableLibrary.waiting ? UnavailableLibrary.symbol : "sparkle.magnifyingglass"
        size: 34
        color: AppPalette.accent
    }
    KitText {
        objectName: "cleanup-empty-title"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 420
        text: UnavailableLibrary.waiting ? UnavailableLibrary.title : "See what is taking up space."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Kit.title3
        font.weight: Font.DemiBold
    }
    KitText {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 420
        objectName: "cleanup-empty-message"
        text: UnavailableLibrary.waiting ? UnavailableLibrary.message : section.cleanup.emptyMessage
        secondary: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
