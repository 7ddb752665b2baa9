pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The cleanup page's heading with the scope's actions: another location, and the scope button
// that scans, switches to the connected folders or connects the computer.
RowLayout {
    id: section

    required property CleanupController cleanup

    Layout.fillWidth: true
    spacing: Kit.spacingForm
    SectionHeading {
        Layout.fillWidth: true
        title: "A little more breathing room."
        subtitle: "Your connected folders update automatically. You choose what goes."
    }
    // At the top: the heading's height can settle after the row has placed them.
    RowLayout {
        Layout.alignment: Qt.AlignTop
        spacing: Kit.spacingRegular
        BorderedButton {
            objectName: "cleanup-choose-folder"
            // A scope chosen while another Tamrel holds the data folder could not be kept.
            available: !section.cleanup.busy && !UnavailableLibrary.waiting
            text: "Other location"
            onClicked: section.cleanup.chooseFolder()
        }
        BorderedButton {
            objectName: "cleanup-scan-mac"
            // A scope chosen while another Tamrel holds the data folder could not be kept.
            available: !section.cleanup.busy && !UnavailableLibrary.waiting
            prominent: true
            text: section.cleanup.scopeButtonText
            onClicked: section.cleanup.scanMac()
        }
    }
}
