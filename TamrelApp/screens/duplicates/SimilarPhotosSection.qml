pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The duplicates screen's look-alike photos: where to look, the comparison's progress and
// "Stop", and its notes. The groups to review follow as the rows of the screen's list.
ColumnLayout {
    id: section
    objectName: "similar-photos"

    required property DuplicatesController controller
    // The button that starts a comparison and the one that stops it, which takes its place.
    readonly property Item findButton: findPhotos
    // A comparison started from its button, which hands the keyboard to "Stop".
    signal comparisonStarted()

    spacing: Kit.spacingLarge

    readonly property bool scanning: section.controller.isScanning
    // What a finished or stopped comparison says, however its state and text arrive.
    readonly property string outcome: section.scanning ? "" : section.controller.status
    // Told as a comparison ends, and only then: the line that stays (or the note that the
    // library changed, after a Trash from the groups) is no news. Once the turn settles: the
    // state and the text change one after the other.
    onScanningChanged: {
        if (!section.scanning)
            outcomeAnnouncement.restart();
    }
    Timer {
        id: outcomeAnnouncement
        interval: 0
        onTriggered: section.announceOutcome()
    }
    function announceOutcome() {
        if (section.outcome.length > 0)
            KitAccessibility.alert(statusLine);
    }

    KitText {
        Layout.fillWidth: true
        text: "These photos look alike, but may have different details. Open them to compare, then choose any you no longer need."
        secondary: true
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingMedium

        KitText {
            text: "Look in"
        }
        KitComboBox {
            id: folder
            objectName: "similar-photos-folder"
            Layout.maximumWidth: 310
            Layout.preferredWidth: 240
            enabled: !section.controller.isScanning
            model: section.controller.folderLabels
            currentIndex: section.controller.photoFolderIndex
            Accessible.name: "Look in"
            onActivated: index => section.controller.photoFolder = section.controller.folderValues[index]
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            id: stopComparison
            objectName: "similar-photos-stop"
            visible: section.controller.isScanning
            text: "Stop"
            onClicked: section.controller.stopComparison()
        }
        BorderedButton {
            id: findPhotos
            objectName: "find-similar-photos"
            visible: !section.controller.isScanning
            prominent: true
            text: "Find similar photos"
            enabled: section.controller.hasFiles
            onClicked: {
                section.controller.findSimilarPhotos();
                if (!section.controller.isScanning)
                    return;
                stopComparison.forceActiveFocus(Qt.TabFocusReason);
                section.comparisonStarted();
            }
        }
    }

    RowLayout {
        objectName: "similar-photos-progress"
        visible: section.controller.isScanning
        Layout.topMargin: Kit.spacingSection
        Layout.bottomMargin: Kit.spacingSection
        spacing: Kit.spacingCompact

        Spinner {
            implicitWidth: 16
            implicitHeight: 16
            padding: 0
            running: section.controller.isScanning
            label: section.controller.status
        }
        KitText {
            objectName: "similar-photos-progress-text"
            text: section.controller.status
            secondary: true
        }
    }

    // How a comparison ended, told to screen readers as it ends, not as it comes into view
    // (it shows before its text leaves the comparison's progress).
    KitText {
        id: statusLine
        objectName: "similar-photos-status"
        Accessible.role: Accessible.AlertMessage
        readonly property bool accessibleToldOnly: true
        visible: !section.controller.isScanning && section.controller.status.length > 0
        Layout.fillWidth: true
        text: section.controller.status
        font.pixelSize: Kit.callout
        secondary: true
        wrapMode: Text.Wrap
    }

    // Before any comparison.
    ColumnLayout {
        objectName: "similar-photos-welcome"
        visible: !section.controller.hasReport && !section.controller.isScanning
        Layout.fillWidth: true
        spacing: Kit.spacingLarge

        EmptyLibraryState {
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            title: "Find the photos worth keeping"
            message: "Compare local photos from your connected folders. Nothing is selected or moved automatically."
            symbol: "photo.on.rectangle.angled"
        }
        KitText {
            Layout.fillWidth: true
            text: "Each check compares up to 1,200 recent photos. Smaller folders make it easier to review related pictures."
            font.pixelSize: Kit.caption
            secondary: true
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        objectName: "similar-photos-limited"
        visible: section.controller.limited
        Layout.fillWidth: true
        spacing: Kit.spacingSmall

        SymbolIcon {
            symbol: "info.circle"
            size: Kit.caption
            color: AppPalette.secondaryText
        }
        KitText {
            Layout.fillWidth: true
            text: "This comparison reached its limit. Choose a smaller folder to check more photos."
            font.pixelSize: Kit.caption
            secondary: true
            wrapMode: Text.Wrap
        }
    }

    KitText {
        objectName: "similar-photos-skipped"
        visible: section.controller.skippedText.length > 0
        Layout.fillWidth: true
        text: section.controller.skippedText
        font.pixelSize: Kit.caption
        secondary: true
        wrapMode: Text.Wrap
    }

    EmptyLibraryState {
        objectName: "similar-photos-none"
        visible: section.controller.hasReport && section.controller.similarGroupCount === 0
                 && !section.controller.unavailable
        Layout.fillWidth: true
        Layout.preferredHeight: 260
        title: "No look-alikes found in this check"
        message: "Only close visual matches are shown. Identical file copies appear in the Exact copies tab."
        symbol: "photo.on.rectangle.angled"
    }

    EmptyLibraryState {
        objectName: "similar-photos-unavailable"
        offersRebuild: true
        rebuildName: "similar-photos-rebuild-index"
        visible: section.controller.hasReport && section.controller.similarGroupCount === 0
                 && section.controller.unavailable
        Layout.fillWidth: true
        Layout.preferredHeight: 260
        title: UnavailableLibrary.title
        message: UnavailableLibrary.message
        symbol: UnavailableLibrary.symbol
    }
}
