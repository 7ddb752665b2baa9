pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The candidates: the section's title, count and search, the unused apps' notes, what is
// selected and the review, the rows with their paging, and the footnote on sizes.
ColumnLayout {
    id: section

    required property CleanupController cleanup

    // The control that takes the keyboard after a cleanup run: the row `row`'s check box (its
    // "Show in Files" for an item reviewed in Files), or the search field when no row is left.
    function focusTarget(row: int): Item {
        const target = row >= 0 ? rows.itemAt(row) as CleanupCandidateRow : null;
        section.keyboardComingTo = target ? target.path : "";
        return target ? target.focusItem : search;
    }
    // The row the keyboard is on its way to, until it arrives or the workspace's work ends.
    property string keyboardComingTo: ""
    Connections {
        target: section.cleanup
        function onActivityChanged() {
            if (!section.cleanup.busy)
                section.keyboardComingTo = "";
        }
    }

    // What the last cleanup run did, which the page keeps in view with the keyboard.
    readonly property Item outcomeLine: outcomeLine

    // The first candidate's control, where the keyboard arrives on a page shown from elsewhere;
    // null without candidates shown.
    function firstRowTarget(): Item {
        if (!section.visible || rows.count === 0)
            return null;
        const first = rows.itemAt(0) as CleanupCandidateRow;
        return first && first.focusItem.enabled ? first.focusItem : null;
    }

    // The row `row`, or, when it lies too far below the outcome line for both to show in a view
    // `room` high, the nearest row above it that does: the keyboard goes on where the outcome of
    // the run shows with it. Measured as the section lays them out (the line, the card's margin,
    // the rows), which it has not done yet for the rows a run just took away.
    function rowShownWithOutcome(row: int, room: real): int {
        if (row <= 0 || !outcomeLine.visible)
            return row;
        let bottom = outcomeLine.implicitHeight + section.spacing + rowsCard.padding;
        let fits = 0;
        for (let index = 0; index <= row && index < rows.count; ++index) {
            const item = rows.itemAt(index) as Item;
            bottom += (item ? item.implicitHeight : 0) + (index > 0 ? rowsCard.spacing : 0);
            if (bottom > room)
                break;
            fits = index;
        }
        return fits;
    }

    // The workspace's refusal of a tick, already said at the box: the page's message line leaves
    // it out, so that no line appears above the list and moves the rows under the pointer.
    property string refusalAtBox: ""
    Connections {
        target: section.cleanup
        function onMessagesChanged() {
            if (section.cleanup.error !== section.refusalAtBox)
                section.refusalAtBox = "";
        }
    }

    objectName: "cleanup-candidates"
    visible: section.cleanup.showsCandidates
    Layout.fillWidth: true
    spacing: Kit.spacingBlock

    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingMedium
        KitText {
            objectName: "cleanup-section-title"
            text: section.cleanup.sectionTitle
            font.pixelSize: Kit.title3
            font.weight: Font.Medium
        }
        KitText {
            objectName: "cleanup-filtered-count"
            text: section.cleanup.filteredCountText
            secondary: true
            font.pixelSize: Kit.caption
        }
        MoreLink {
            objectName: "cleanup-show-all"
            visible: section.cleanup.categorySelected
            text: "Show all"
            onClicked: section.cleanup.showAll()
        }
        Item {
            Layout.fillWidth: true
        }
        Rectangle {
            Layout.preferredWidth: 270
            implicitHeight: searchRow.implicitHeight + 18
            radius: Kit.radiusPanel
            color: AppPalette.surface
            border.color: AppPalette.border
            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.margins: Kit.spacingCozy
                spacing: Kit.spacingSnug
                SymbolIcon {
                    symbol: "magnifyingglass"
                    color: AppPalette.secondaryText
                }
                TextField {
                    id: search
                    objectName: "cleanup-search"
                    Layout.fillWidth: true
                    placeholderText: "Find a file or app\u2026"
                    text: section.cleanup.searchText
                    background: null
                    padding: 0
                    color: AppPalette.text
                    placeholderTextColor: AppPalette.secondaryText
                    Accessible.name: "Find a file or app"
                    onTextEdited: section.cleanup.searchText = search.text
                }
            }
        }
    }

    KitText {
        visible: section.cleanup.unusedAppsSelected
        Layout.fillWidth: true
        text: "Your computer records when apps are opened. Apps with no recorded use date, recently updated apps and running apps are left out. Only connected Applications folders are checked."
        secondary: true
        wrapMode: Text.Wrap
        font.pixelSize: Kit.callout
    }
    RowLayout {
        visible: section.cleanup.unusedAppsSelected && section.cleanup.needsApplications
        Layout.fillWidth: true
        spacing: Kit.spacingMedium
        KitText {
            Layout.fillWidth: true
            text: "Include the apps installed on this computer. Connect Applications once to keep them up to date here."
            secondary: true
            wrapMode: Text.Wrap
            font.pixelSize: Kit.callout
        }
        BorderedButton {
            objectName: "cleanup-connect-applications"
            text: "Connect Applications"
            enabled: !section.cleanup.busy
            onClicked: section.cleanup.connectApplications()
        }
    }

    // What is selected, and the review.
    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingRegular
        Spinner {
            objectName: "cleanup-action-spinner"
            visible: section.cleanup.preparing || section.cleanup.trashing
            running: visible
            label: section.cleanup.preparing ? "Checking your selection" : "Moving selected items to Trash"
            implicitWidth: 18
            implicitHeight: 18
            padding: 0 // the style's padding would leave no room to draw at this size
        }
        KitText {
            objectName: "cleanup-selection"
            text: section.cleanup.preparing ? "Checking your selection\u2026" : section.cleanup.trashing ? "Moving selected items to Trash\u2026" : section.cleanup.selectionText
            font.pixelSize: Kit.callout
        }
        MoreLink {
            objectName: "cleanup-cancel-review"
            visible: section.cleanup.preparing
            text: "Cancel"
            onClicked: section.cleanup.cancelPreparation()
        }
        MoreLink {
            objectName: "cleanup-clear"
            visible: !section.cleanup.preparing && !section.cleanup.trashing && section.cleanup.hasSelection
            text: "Clear"
            onClicked: section.cleanup.clearSelection()
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            objectName: "cleanup-select-shown"
            text: "Select shown"
            enabled: !section.cleanup.busy && section.cleanup.hasFiltered
            onClicked: section.cleanup.selectShown()
        }
        BorderedButton {
            objectName: "cleanup-review"
            prominent: true
            text: "Review for Trash\u2026"
            // The review takes the keyboard from here and, on Escape, gives it back.
            available: !section.cleanup.busy && section.cleanup.hasSelection
            onClicked: section.cleanup.prepareReview()
        }
    }

    // What the last cleanup run did, here where the user goes on reviewing.
    KitText {
        id: outcomeLine
        objectName: "cleanup-outcome"
        visible: section.cleanup.outcome !== ""
        Layout.fillWidth: true
        text: section.cleanup.outcome
        wrapMode: Text.Wrap
        font.pixelSize: Kit.callout
        Accessible.role: Accessible.AlertMessage
        Accessible.name: outcomeLine.text
    }
    // Heard once, as the run ends.
    Connections {
        target: section.cleanup
        function onTrashFinished() {
            if (section.cleanup.outcome !== "")
                KitAccessibility.alert(outcomeLine);
        }
    }

    CleanupCard {
        objectName: "cleanup-nothing"
        visible: !section.cleanup.hasFiltered
        Layout.fillWidth: true
        Layout.minimumHeight: 160
        spacing: Kit.spacingMedium
        SymbolIcon {
            Layout.alignment: Qt.AlignHCenter
            symbol: "checkmark.circle"
            size: 30
            color: AppPalette.accent
        }
        KitText {
            Layout.alignment: Qt.AlignHCenter
            text: "Nothing here to review."
            font.pixelSize: Kit.title3
            font.weight: Font.DemiBold
        }
        KitText {
            objectName: "cleanup-nothing-message"
            Layout.alignment: Qt.AlignHCenter
            text: section.cleanup.emptyListMessage
            secondary: true
        }
    }

    CleanupCard {
        id: rowsCard
        visible: section.cleanup.hasFiltered
        Layout.fillWidth: true
        spacing: 0
        Repeater {
            id: rows
            objectName: "cleanup-rows"
            model: section.cleanup.candidates
            delegate: CleanupCandidateRow {
                Layout.fillWidth: true
                busy: section.cleanup.busy
                refusal: section.cleanup.error
                onToggled: checked => section.cleanup.setSelected(path, checked)
                onRevealed: section.cleanup.reveal(path)
                onRefusalShown: refusal => section.refusalAtBox = refusal
                keyboardComing: section.keyboardComingTo.length > 0 && section.keyboardComingTo === path
                onKeyboardArrived: section.keyboardComingTo = ""
            }
        }
    }

    RowLayout {
        visible: section.cleanup.hasMore
        Layout.fillWidth: true
        KitText {
            objectName: "cleanup-paging"
            text: section.cleanup.pagingText
            secondary: true
            font.pixelSize: Kit.caption
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            objectName: "cleanup-show-more"
            text: "Show 100 more"
            onClicked: section.cleanup.showMore()
        }
    }

    KitText {
        Layout.fillWidth: true
        text: "Estimated file sizes. Space is freed after you empty Trash. Some apps create cache files again."
        secondary: true
        wrapMode: Text.Wrap
        font.pixelSize: Kit.caption
    }
}
