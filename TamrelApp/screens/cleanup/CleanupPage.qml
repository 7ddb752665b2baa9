pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The cleanup workspace: the scope's actions, the storage card, the scan's progress or summary,
// the six categories, the notice and error lines, the candidates with their selection and review,
// the recent cleanups and a reminder. The review opens in the shared review sheet.
Item {
    id: page
    objectName: "cleanup-page"

    readonly property AppModel model: AppContext.model

    CleanupController {
        id: cleanup
        objectName: "cleanup-controller"
        model: page.model
        cleanup: AppContext.cleanup
    }

    Component.onCompleted: cleanup.load()

    Flickable {
        id: scroller
        objectName: "cleanup-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 60
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Clean up"
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: 30
            y: 30
            width: Math.min(scroller.width, 1280) - 60
            spacing: Kit.spacingWide

            // Header with the scope's actions.
            RowLayout {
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
                    enabled: !cleanup.busy
                    BorderedButton {
                        objectName: "cleanup-choose-folder"
                        text: "Other location"
                        onClicked: cleanup.chooseFolder()
                    }
                    BorderedButton {
                        objectName: "cleanup-scan-mac"
                        prominent: true
                        text: cleanup.scopeButtonText
                        onClicked: cleanup.scanMac()
                    }
                }
            }

            // The volume that holds the scope.
            CleanupCard {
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
                        text: cleanup.volumeName
                        font.pixelSize: Kit.headline
                        font.weight: Font.DemiBold
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    KitText {
                        objectName: "cleanup-volume-available"
                        text: cleanup.availableText
                        secondary: !cleanup.hasVolume
                        font.pixelSize: cleanup.hasVolume ? Kit.title3 : Kit.callout
                        font.weight: cleanup.hasVolume ? Font.Medium : Font.Normal
                    }
                }
                Rectangle {
                    objectName: "cleanup-usage-bar"
                    visible: cleanup.hasVolume
                    Layout.fillWidth: true
                    implicitHeight: 9
                    radius: Kit.radiusHint
                    color: Kit.alpha(AppPalette.accent, 0.09)
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: "Storage usage"
                    Accessible.description: cleanup.usageValue
                    Rectangle {
                        objectName: "cleanup-usage-fill"
                        width: Math.max(0, parent.width * cleanup.usage)
                        height: parent.height
                        radius: Kit.radiusHint
                        color: AppPalette.accent
                    }
                }
                RowLayout {
                    visible: cleanup.hasVolume
                    Layout.fillWidth: true
                    KitText {
                        objectName: "cleanup-volume-used"
                        text: cleanup.usedText
                        secondary: true
                        font.pixelSize: Kit.caption
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    KitText {
                        objectName: "cleanup-volume-total"
                        text: cleanup.totalText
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
                        text: cleanup.scopeLabel
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: Kit.caption
                    }
                    BorderedButton {
                        objectName: "cleanup-rescan"
                        visible: cleanup.hasRoot
                        enabled: !cleanup.busy && cleanup.scopeAvailable
                        text: "Rescan"
                        font.pixelSize: Kit.caption
                        onClicked: cleanup.rescan()
                    }
                }
            }

            // The running scan, or the last one's summary.
            Rectangle {
                objectName: "cleanup-scan-progress"
                visible: cleanup.scanning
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
                        running: cleanup.scanning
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
                            text: cleanup.progressText
                            secondary: true
                            font.pixelSize: Kit.caption
                        }
                        KitText {
                            visible: cleanup.progressName !== ""
                            Layout.fillWidth: true
                            text: cleanup.progressName
                            secondary: true
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.pixelSize: Kit.caption2
                            HoverHandler {
                                id: progressHover
                            }
                            PlainToolTip {
                                visible: progressHover.hovered
                                text: cleanup.progressPath
                            }
                        }
                    }
                    BorderedButton {
                        objectName: "cleanup-cancel-scan"
                        text: "Cancel"
                        onClicked: cleanup.cancelScan()
                    }
                }
            }

            ColumnLayout {
                objectName: "cleanup-scan-summary"
                visible: !cleanup.scanning && cleanup.hasReport
                Layout.fillWidth: true
                spacing: Kit.spacingCozy
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingCozy
                    SymbolIcon {
                        symbol: cleanup.partial ? "info.circle" : "checkmark.circle"
                        color: cleanup.partial ? Kit.warning : AppPalette.accent
                    }
                    KitText {
                        objectName: "cleanup-summary-title"
                        text: cleanup.summaryTitle
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    KitText {
                        text: cleanup.summaryTime
                        secondary: true
                        font.pixelSize: Kit.caption
                    }
                }
                KitText {
                    objectName: "cleanup-summary-figures"
                    text: cleanup.summaryFigures
                    secondary: true
                    font.pixelSize: Kit.caption
                }
                KitText {
                    visible: cleanup.partial
                    Layout.fillWidth: true
                    text: "Protected or unavailable items are left alone. Open Scan notes to see what wasn't checked."
                    secondary: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.caption
                }
                CleanupDisclosure {
                    objectName: "cleanup-scan-notes"
                    visible: cleanup.issues.length > 0
                    Layout.fillWidth: true
                    title: "Scan notes \u00b7 " + cleanup.issues.length
                    titleSize: Kit.caption
                    Column {
                        width: parent ? parent.width : 0
                        topPadding: Kit.spacingCompact
                        spacing: Kit.spacingSnug
                        Repeater {
                            model: cleanup.issues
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

            // The six categories, which filter the list.
            GridLayout {
                objectName: "cleanup-categories"
                Layout.fillWidth: true
                columns: 3
                columnSpacing: Kit.spacingGutter
                rowSpacing: Kit.spacingGutter
                Repeater {
                    model: cleanup.categories
                    delegate: CleanupCategoryCard {
                        id: card
                        required property int index
                        objectName: "cleanup-category-" + card.category
                        Layout.fillWidth: true
                        Layout.minimumWidth: 100
                        Layout.preferredWidth: 100
                        enabled: !cleanup.trashing
                        onActivated: cleanup.toggleCategory(card.index)
                    }
                }
            }

            RowLayout {
                visible: cleanup.notice !== ""
                Layout.fillWidth: true
                spacing: Kit.spacingSmall
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    symbol: "info.circle"
                    color: AppPalette.secondaryText
                }
                KitText {
                    objectName: "cleanup-notice"
                    Layout.fillWidth: true
                    text: cleanup.notice
                    secondary: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.callout
                }
            }
            RowLayout {
                visible: cleanup.error !== ""
                Layout.fillWidth: true
                spacing: Kit.spacingSmall
                SymbolIcon {
                    Layout.alignment: Qt.AlignTop
                    symbol: "exclamationmark.circle"
                    color: Kit.red
                }
                TextEdit {
                    objectName: "cleanup-error"
                    Layout.fillWidth: true
                    text: cleanup.error
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Kit.callout
                    color: Kit.red
                    Accessible.role: Accessible.StaticText
                    Accessible.name: cleanup.error
                }
            }

            // Nothing scanned yet.
            CleanupCard {
                objectName: "cleanup-empty"
                visible: !cleanup.hasReport && !cleanup.scanning
                Layout.fillWidth: true
                Layout.minimumHeight: 210
                spacing: Kit.spacingMedium
                SymbolIcon {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Kit.spacingLarge
                    symbol: "sparkle.magnifyingglass"
                    size: 34
                    color: AppPalette.accent
                }
                KitText {
                    Layout.alignment: Qt.AlignHCenter
                    text: "See what is taking up space."
                    font.pixelSize: Kit.title3
                    font.weight: Font.DemiBold
                }
                KitText {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: 420
                    text: "Connect your computer once to fill your library and cleanup automatically. Tamrel reads names and sizes here; you choose what moves to Trash."
                    secondary: true
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            // The candidates.
            ColumnLayout {
                objectName: "cleanup-candidates"
                visible: cleanup.showsCandidates
                Layout.fillWidth: true
                spacing: Kit.spacingBlock

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingMedium
                    KitText {
                        objectName: "cleanup-section-title"
                        text: cleanup.sectionTitle
                        font.pixelSize: Kit.title3
                        font.weight: Font.Medium
                    }
                    KitText {
                        objectName: "cleanup-filtered-count"
                        text: cleanup.filteredCountText
                        secondary: true
                        font.pixelSize: Kit.caption
                    }
                    MoreLink {
                        objectName: "cleanup-show-all"
                        visible: cleanup.categorySelected
                        text: "Show all"
                        onClicked: cleanup.showAll()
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
                                text: cleanup.searchText
                                background: null
                                padding: 0
                                color: AppPalette.text
                                placeholderTextColor: AppPalette.secondaryText
                                Accessible.name: "Find a file or app"
                                onTextEdited: cleanup.searchText = search.text
                            }
                        }
                    }
                }

                KitText {
                    visible: cleanup.unusedAppsSelected
                    Layout.fillWidth: true
                    text: "Your computer records when apps are opened. Apps with no recorded use date, recently updated apps and running apps are left out. Only connected Applications folders are checked."
                    secondary: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.callout
                }
                RowLayout {
                    visible: cleanup.unusedAppsSelected && cleanup.needsApplications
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
                        enabled: !cleanup.busy
                        onClicked: cleanup.connectApplications()
                    }
                }

                // What is selected, and the review.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingRegular
                    Spinner {
                        objectName: "cleanup-action-spinner"
                        visible: cleanup.preparing || cleanup.trashing
                        running: visible
                        label: cleanup.preparing ? "Checking your selection" : "Moving selected items to Trash"
                        implicitWidth: 18
                        implicitHeight: 18
                        padding: 0 // the style's padding would leave no room to draw at this size
                    }
                    KitText {
                        objectName: "cleanup-selection"
                        text: cleanup.preparing ? "Checking your selection\u2026" : cleanup.trashing ? "Moving selected items to Trash\u2026" : cleanup.selectionText
                        font.pixelSize: Kit.callout
                    }
                    MoreLink {
                        objectName: "cleanup-cancel-review"
                        visible: cleanup.preparing
                        text: "Cancel"
                        onClicked: cleanup.cancelPreparation()
                    }
                    MoreLink {
                        objectName: "cleanup-clear"
                        visible: !cleanup.preparing && !cleanup.trashing && cleanup.hasSelection
                        text: "Clear"
                        onClicked: cleanup.clearSelection()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    BorderedButton {
                        objectName: "cleanup-select-shown"
                        text: "Select shown"
                        enabled: !cleanup.busy && cleanup.hasFiltered
                        onClicked: cleanup.selectShown()
                    }
                    BorderedButton {
                        objectName: "cleanup-review"
                        prominent: true
                        text: "Review for Trash\u2026"
                        enabled: !cleanup.busy && cleanup.hasSelection
                        onClicked: cleanup.prepareReview()
                    }
                }

                CleanupCard {
                    objectName: "cleanup-nothing"
                    visible: !cleanup.hasFiltered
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
                        text: cleanup.emptyListMessage
                        secondary: true
                    }
                }

                CleanupCard {
                    visible: cleanup.hasFiltered
                    Layout.fillWidth: true
                    spacing: 0
                    Repeater {
                        objectName: "cleanup-rows"
                        model: cleanup.candidates
                        delegate: CleanupCandidateRow {
                            Layout.fillWidth: true
                            busy: cleanup.busy
                            onToggled: checked => cleanup.setSelected(path, checked)
                            onRevealed: cleanup.reveal(path)
                        }
                    }
                }

                RowLayout {
                    visible: cleanup.hasMore
                    Layout.fillWidth: true
                    KitText {
                        objectName: "cleanup-paging"
                        text: cleanup.pagingText
                        secondary: true
                        font.pixelSize: Kit.caption
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    BorderedButton {
                        objectName: "cleanup-show-more"
                        text: "Show 100 more"
                        onClicked: cleanup.showMore()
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

            // What earlier cleanups moved.
            CleanupDisclosure {
                objectName: "cleanup-history"
                visible: receiptList.count > 0
                Layout.fillWidth: true
                title: "Recent cleanup"
                Column {
                    width: parent ? parent.width : 0
                    topPadding: Kit.spacingRegular
                    spacing: Kit.spacingBlock
                    Repeater {
                        id: receiptList
                        model: cleanup.receipts
                        delegate: Column {
                            id: receipt
                            required property int index
                            required property string receiptId
                            required property string header
                            required property string dateText
                            required property string error
                            required property var paths
                            width: parent ? parent.width : 0
                            spacing: Kit.spacingCompact
                            topPadding: Kit.spacingCompact
                            bottomPadding: Kit.spacingCompact
                            RowLayout {
                                width: parent.width
                                SymbolIcon {
                                    symbol: "trash"
                                }
                                KitText {
                                    text: receipt.header
                                    font.pixelSize: Kit.callout
                                    font.weight: Font.Medium
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                                KitText {
                                    text: receipt.dateText
                                    secondary: true
                                    font.pixelSize: Kit.caption
                                }
                                BorderedButton {
                                    objectName: "cleanup-show-in-trash-" + receipt.index
                                    visible: receipt.paths.length > 0
                                    text: "Show in Trash"
                                    font.pixelSize: Kit.caption
                                    onClicked: cleanup.revealReceipt(receipt.index)
                                }
                            }
                            KitText {
                                visible: receipt.error !== ""
                                width: parent.width
                                text: receipt.error
                                color: Kit.red
                                wrapMode: Text.Wrap
                                font.pixelSize: Kit.caption
                            }
                            CleanupDisclosure {
                                width: parent.width
                                title: "View original locations"
                                titleSize: Kit.caption
                                Column {
                                    width: parent ? parent.width : 0
                                    topPadding: Kit.spacingSmall
                                    spacing: Kit.spacingNarrow
                                    Repeater {
                                        model: receipt.paths
                                        delegate: TextEdit {
                                            required property string modelData
                                            width: parent ? parent.width : 0
                                            text: modelData
                                            textFormat: TextEdit.PlainText
                                            readOnly: true
                                            selectByMouse: true
                                            wrapMode: TextEdit.WrapAnywhere
                                            font.family: "monospace"
                                            font.pixelSize: Kit.caption
                                            color: AppPalette.text
                                        }
                                    }
                                }
                            }
                            KitText {
                                text: "You can restore these items from Files until you empty Trash."
                                secondary: true
                                font.pixelSize: Kit.caption
                            }
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: AppPalette.border
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingSmall
                SymbolIcon {
                    symbol: "checkmark.shield"
                    color: AppPalette.secondaryText
                }
                KitText {
                    Layout.fillWidth: true
                    text: "Review first. Moves to Trash only. Large or old does not mean unnecessary."
                    secondary: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.caption
                }
            }
        }
    }

    ActionReviewSheet {
        review: cleanup.review
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        flickable: scroller
    }
}
