pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// "Downloaded from": every download grouped by where it came from. The header counts them, the
// strip of source cards and the picker choose a source, and the browser lists its files as tiles
// or rows beside the details of the selected one, a page at a time.
Item {
    id: page
    objectName: "downloads-page"

    readonly property AppModel model: AppContext.model
    readonly property DownloadsController downloads: controller

    DownloadsController {
        id: controller
        objectName: "downloads-controller"
        model: page.model
        // A file action's outcome belongs to the list it was confirmed in, not the next search's.
        onSearchChanged: outcome.clear()
    }

    FileActionOutcomeWatch {
        id: outcome
        model: page.model
    }

    // The window asks when the control that held the keyboard hid, as the grid does when the
    // layout switch shows the list: the keyboard goes on to the files shown, as in the library,
    // not to the page's first control.
    function placeLostFocus(): bool {
        const files = controller.layout === DownloadsController.Grid ? grid : list;
        if (!files.visible || !files.enabled)
            return false;
        files.forceActiveFocus(Qt.TabFocusReason);
        return files.activeFocus;
    }

    // Shown from elsewhere (Home's sources, a command), the page gives the keyboard to the files
    // of the source chosen once they are listed; with none, to its first control.
    function arrivalList(): Item {
        const files = controller.layout === DownloadsController.Grid ? grid : list;
        return files.visible && files.enabled && files.count > 0 ? files : null;
    }
    function arrivalSettled(): bool {
        return controller.state !== DownloadsController.Loading
               && (controller.state !== DownloadsController.Ready || controller.hasCurrentFilter);
    }
    signal arrivalChanged()
    Connections {
        target: controller
        function onGroupsChanged() { page.arrivalChanged(); }
        function onFilesChanged() { page.arrivalChanged(); }
        function onLayoutChanged() { page.arrivalChanged(); }
    }

    // The browser's height in a window tall enough: the toolbar, one row of tiles, the footer and
    // the note, with the files scrolling inside it.
    readonly property real browserHeight: 420
    // A window too short for that (a small screen, a large text scale) scrolls as one page: the
    // browser then lays out every row of files it shows, and only the page scrolls, never a list
    // inside a scrolling page. Measured on the page, which the outcome's strip does not change.
    readonly property bool scrollsAsOne: controller.state === DownloadsController.Ready
                                         && page.height - 2 * Kit.spacingPage - page.partsAboveBrowser
                                            < page.browserHeight
    readonly property real partsAboveBrowser: headerRow.implicitHeight + column.spacing
                                              + (sourcesSection.visible
                                                 ? sourcesSection.implicitHeight + column.spacing : 0)
    // Every row of the files shown, as the browser lays them out when the page scrolls as one.
    readonly property real filesFullHeight: {
        if (controller.shownCount === 0)
            return page.browserHeight / 2;
        if (controller.layout === DownloadsController.Grid)
            return grid.topMargin + grid.bottomMargin
                   + Math.ceil(grid.count / grid.columnCount) * grid.cellHeight;
        return list.contentHeight + 2 * Kit.spacingMedium;
    }

    Flickable {
        id: scroller
        objectName: "downloads-scroller"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: outcomeStrip.top
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * Kit.spacingPage)
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: KitScrollBar {
            label: "Downloads"
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: Kit.spacingPage
            y: Kit.spacingPage
            width: scroller.width - 2 * Kit.spacingPage
            height: scroller.contentHeight - 2 * Kit.spacingPage
            spacing: Kit.spacingLarge + Kit.spacingHairline

            // Title, and the number of downloads with the number of sources.
            RowLayout {
                id: headerRow
                Layout.fillWidth: true
                spacing: Kit.spacingCompact
                SectionHeading {
                    Layout.fillWidth: true
                    title: "Downloaded from"
                    subtitle: "A familiar place for everything you saved."
                }
                // Nothing can be counted while the library cannot be read: "0" would say there are
                // no downloads.
                ColumnLayout {
                    visible: controller.state !== DownloadsController.Unavailable
                    Layout.alignment: Qt.AlignTop
                    spacing: Kit.spacingHairline
                    KitText {
                        objectName: "downloads-total"
                        Layout.alignment: Qt.AlignRight
                        text: controller.totalText
                        font.pixelSize: Kit.largeTitle
                        font.weight: Font.DemiBold
                    }
                    KitText {
                        objectName: "downloads-sources-count"
                        Layout.alignment: Qt.AlignRight
                        text: controller.sourcesText
                        font.pixelSize: Kit.caption
                        secondary: true
                    }
                }
            }

            Item {
                objectName: "downloads-loading"
                visible: controller.state === DownloadsController.Loading
                Layout.fillWidth: true
                Layout.fillHeight: true
                Spinner {
                    anchors.centerIn: parent
                    label: "Gathering your downloads…"
                    running: parent.visible
                }
                KitText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: 34
                    text: "Gathering your downloads…"
                    secondary: true
                }
            }

            DownloadsEmptyState {
                objectName: "downloads-empty"
                visible: controller.state === DownloadsController.Empty
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Your downloads, together."
                message: "Connect your Downloads folder to find files by where they came from."
                symbol: "arrow.down.circle"
            }

            // What the last action did, over the empty page when it took the last download. The
            // line under the page told it as the action ended, before the page emptied.
            FileActionOutcomeText {
                objectName: "downloads-empty-outcome"
                announces: false
                visible: controller.state === DownloadsController.Empty && text.length > 0
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: Kit.spacingPage
                watch: outcome
            }

            DownloadsEmptyState {
                objectName: "downloads-unavailable"
                offersRebuild: true
                rebuildName: "downloads-rebuild-index"
                visible: controller.state === DownloadsController.Unavailable
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: UnavailableLibrary.title
                message: UnavailableLibrary.message
                symbol: UnavailableLibrary.symbol
            }

            // The sources: the cards of the strip and the button to the picker of all of them.
            ColumnLayout {
                id: sourcesSection
                visible: controller.state === DownloadsController.Ready
                Layout.fillWidth: true
                spacing: Kit.spacingMedium

                RowLayout {
                    Layout.fillWidth: true
                    KitText {
                        text: "Your sources"
                        font.pixelSize: Kit.title3
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    PressButton {
                        id: allSourcesButton
                        objectName: "downloads-all-sources"
                        text: "All sources"
                        contentItem: RowLayout {
                            spacing: Kit.spacingNarrow
                            SymbolIcon {
                                symbol: "square.grid.2x2"
                                color: AppPalette.accent
                            }
                            KitText {
                                text: "All sources"
                                color: AppPalette.accent
                            }
                        }
                        onClicked: picker.open()
                    }
                }

                Flickable {
                    id: strip
                    objectName: "downloads-source-strip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 134
                    contentWidth: cards.implicitWidth
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentWidth > width
                    clip: true

                    Row {
                        id: cards
                        y: Kit.spacingMedium
                        height: strip.height - 2 * Kit.spacingMedium
                        spacing: Kit.spacingMedium
                        leftPadding: Kit.spacingTight
                        rightPadding: Kit.spacingTight
                        Repeater {
                            model: controller.sources
                            delegate: DownloadSourceCard {
                                height: cards.height
                                onClicked: controller.selectSource(sourceId)
                                // The strip follows the keyboard to a card out of sight.
                                onActiveFocusChanged: {
                                    if (!activeFocus || !strip.interactive)
                                        return;
                                    if (x < strip.contentX)
                                        strip.contentX = Math.max(0, x - Kit.spacingTight);
                                    else if (x + width > strip.contentX + strip.width)
                                        strip.contentX = x + width - strip.width + Kit.spacingTight;
                                }
                            }
                        }
                    }
                }
            }

            // The file browser: toolbar, files beside the details, page footer and a note.
            Item {
                id: browser
                objectName: "downloads-browser"
                visible: controller.state === DownloadsController.Ready
                Layout.fillWidth: true
                Layout.fillHeight: !page.scrollsAsOne
                Layout.preferredHeight: page.scrollsAsOne ? browserColumn.implicitHeight : page.browserHeight

                CardBackground {
                    radius: Kit.radiusEmblem
                }

                ColumnLayout {
                    id: browserColumn
                    anchors.fill: parent
                    spacing: 0

                    GridLayout {
                        id: toolbar
                        objectName: "downloads-toolbar"
                        readonly property bool stacked: browser.width - 36
                                                        < titleBlock.implicitWidth + controls.implicitWidth + 12
                        Layout.fillWidth: true
                        Layout.margins: Kit.spacingForm
                        columns: toolbar.stacked ? 1 : 3
                        rowSpacing: Kit.spacingSection
                        columnSpacing: 0

                        RowLayout {
                            id: titleBlock
                            Layout.minimumWidth: 100
                            spacing: Kit.spacingCozy
                            KitText {
                                objectName: "downloads-title"
                                text: controller.title
                                font.pixelSize: Kit.title3
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                Layout.maximumWidth: 320
                            }
                            Rectangle {
                                implicitWidth: badgeText.implicitWidth + 14
                                implicitHeight: badgeText.implicitHeight + 6
                                radius: Kit.radiusControl
                                color: Kit.alpha(AppPalette.accent, 0.1)
                                KitText {
                                    id: badgeText
                                    objectName: "downloads-visible-count"
                                    anchors.centerIn: parent
                                    text: controller.visibleCountText
                                    font.pixelSize: Kit.footnote
                                    font.weight: Font.Medium
                                }
                            }
                        }
                        Item {
                            visible: !toolbar.stacked
                            Layout.fillWidth: true
                            Layout.minimumWidth: 12
                        }
                        RowLayout {
                            id: controls
                            spacing: Kit.spacingMedium

                            Rectangle {
                                implicitWidth: 210
                                implicitHeight: 30
                                radius: Kit.radiusField
                                color: AppPalette.background
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: Kit.spacingCompact
                                    anchors.rightMargin: Kit.spacingTight
                                    spacing: Kit.spacingSmall
                                    SymbolIcon {
                                        symbol: "magnifyingglass"
                                        color: AppPalette.secondaryText
                                    }
                                    TextField {
                                        id: searchField
                                        objectName: "downloads-search"
                                        Layout.fillWidth: true
                                        placeholderText: "Find a download…"
                                        Accessible.name: "Find a download"
                                        background: null
                                        color: AppPalette.text
                                        placeholderTextColor: AppPalette.secondaryText
                                        font.pixelSize: Kit.body
                                        text: controller.search
                                        onTextEdited: controller.search = searchField.text
                                    }
                                    PressButton {
                                        objectName: "downloads-clear-search"
                                        visible: controller.search !== ""
                                        text: "Clear download search"
                                        contentItem: SymbolIcon {
                                            symbol: "xmark.circle.fill"
                                            color: AppPalette.secondaryText
                                        }
                                        onClicked: controller.search = ""
                                    }
                                }
                            }

                            KitComboBox {
                                id: kindMenu
                                objectName: "downloads-kind"
                                Accessible.name: "File type"
                                model: controller.kindTitles
                                currentIndex: controller.kind + 1
                                displayText: controller.kindTitle
                                onActivated: index => controller.kind = index - 1
                            }

                            LayoutPicker {
                                objectName: "downloads-layout"
                                Accessible.name: "Download view"
                                prefix: "downloads-layout-"
                                segmentWidth: 33
                                implicitHeight: 28
                                choices: [[DownloadsController.Grid, "grid", "Grid", "square.grid.2x2"],
                                    [DownloadsController.List, "list", "List", "list.bullet"]]
                                current: controller.layout
                                onChosen: layout => controller.layout = layout
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Kit.alpha(AppPalette.border, 0.55)
                    }

                    RowLayout {
                        id: filesArea
                        objectName: "downloads-files-area"
                        Layout.fillWidth: true
                        Layout.fillHeight: !page.scrollsAsOne
                        Layout.preferredHeight: page.scrollsAsOne ? Math.max(page.filesFullHeight, grid.cellHeight)
                                                                  : -1
                        spacing: 0
                        enabled: controller.hasCurrentFilter

                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.minimumWidth: 280

                            DownloadsEmptyState {
                                objectName: "downloads-failed"
                                anchors.fill: parent
                                visible: controller.errorText.length > 0
                                title: "Couldn’t list these downloads"
                                message: controller.errorText
                                symbol: "exclamationmark.circle"
                            }

                            DownloadsEmptyState {
                                objectName: "downloads-no-match"
                                anchors.fill: parent
                                visible: controller.shownCount === 0 && controller.errorText.length === 0
                                title: "No matching downloads"
                                message: "Try another name or file type."
                                symbol: "magnifyingglass"
                            }

                            DownloadsKeys {
                                id: gridKeys
                                view: grid
                                grid: true
                                downloads: controller
                                pageStep: grid.columnCount
                                          * Math.max(1, Math.floor((page.scrollsAsOne ? scroller.height : grid.height)
                                                                   / grid.cellHeight))
                                onMenuFor: file => page.showMenu(file.path, file, file.width / 2, file.height / 2)
                            }

                            GridView {
                                id: grid
                                objectName: "downloads-grid"
                                readonly property int columnCount: Math.max(1, Math.floor((width - 40 + 16) / (152 + 16)))
                                anchors.fill: parent
                                visible: controller.layout === DownloadsController.Grid && controller.shownCount > 0
                                leftMargin: Kit.spacingLarge
                                rightMargin: Kit.spacingLarge
                                topMargin: Kit.spacingLarge
                                bottomMargin: Kit.spacingLarge
                                clip: true
                                interactive: !page.scrollsAsOne
                                cellWidth: Math.min(210 + 16, (width - 40) / grid.columnCount)
                                cellHeight: 226 + 18
                                model: grid.visible ? controller.files : null
                                activeFocusOnTab: true
                                keyNavigationEnabled: true
                                Accessible.role: Accessible.List
                                Accessible.name: "Downloads"
                                ScrollBar.vertical: KitScrollBar {
                                    label: "Downloads"
                                    visible: grid.interactive
                                }
                                Keys.onPressed: event => gridKeys.press(event)
                                KeyboardOnRows {
                                    view: grid
                                }
                                // The page scrolls to the file the keys reached (not to one a click
                                // found half shown: it stays under the pointer).
                                onCurrentItemChanged: {
                                    if (page.scrollsAsOne && grid.activeFocus && !Kit.pointing)
                                        pageFollower.reveal(grid.currentItem);
                                }

                                delegate: DownloadFileTile {
                                    id: tile
                                    required property int index
                                    width: grid.cellWidth - 16
                                    height: grid.cellHeight - 18
                                    current: tile.GridView.isCurrentItem
                                    keyboardFocus: grid.activeFocus

                                    FocusRing {
                                        shown: tile.keyboardOn
                                        cornerRadius: Kit.radiusList
                                    }
                                    onChosen: gridKeys.clicked(tile.index, tile.path)
                                    onMenuRequested: (x, y) => page.showMenu(tile.path, tile, x, y)
                                }
                            }

                            DownloadsKeys {
                                id: listKeys
                                view: list
                                downloads: controller
                                pageStep: Math.max(1, Math.floor((page.scrollsAsOne ? scroller.height : list.height) / 60))
                                onMenuFor: file => page.showMenu(file.path, file, file.width / 2, file.height / 2)
                            }

                            ListView {
                                id: list
                                objectName: "downloads-list"
                                anchors.fill: parent
                                anchors.margins: Kit.spacingMedium
                                visible: controller.layout === DownloadsController.List && controller.shownCount > 0
                                clip: true
                                interactive: !page.scrollsAsOne
                                model: list.visible ? controller.files : null
                                activeFocusOnTab: true
                                keyNavigationEnabled: true
                                Accessible.role: Accessible.List
                                Accessible.name: "Downloads"
                                ScrollBar.vertical: KitScrollBar {
                                    label: "Downloads"
                                    visible: list.interactive
                                }
                                Keys.onPressed: event => listKeys.press(event)
                                KeyboardOnRows {
                                    view: list
                                }
                                onCurrentItemChanged: {
                                    if (page.scrollsAsOne && list.activeFocus && !Kit.pointing)
                                        pageFollower.reveal(list.currentItem);
                                }

                                delegate: DownloadFileRow {
                                    id: fileRow
                                    required property int index
                                    width: list.width
                                    current: fileRow.ListView.isCurrentItem
                                    keyboardFocus: list.activeFocus

                                    FocusRing {
                                        shown: fileRow.keyboardOn
                                        cornerRadius: Kit.radiusSheet
                                    }
                                    onChosen: listKeys.clicked(fileRow.index, fileRow.path)
                                    onMenuRequested: (x, y) => page.showMenu(fileRow.path, fileRow, x, y)
                                }
                            }
                        }

                        // The room of the selected file's details, kept beside the files whether
                        // one is selected or not, so that the files keep their places as a click
                        // shows the details. While the page scrolls as one, the details keep to
                        // the part of the files in view, as they do beside a list that scrolls
                        // itself.
                        FileDetailsColumn {
                            id: inspectorSlot
                            objectName: "downloads-details-column"
                            detailsName: "downloads-inspector"
                            shown: controller.hasSelection
                            readonly property real topInPage: column.y + browser.y + filesArea.y
                            shownHeight: page.scrollsAsOne ? Math.min(inspectorSlot.height, scroller.height)
                                                           : inspectorSlot.height
                            shownY: page.scrollsAsOne
                                    ? Math.max(0, Math.min(inspectorSlot.height - shownHeight,
                                                           scroller.contentY - inspectorSlot.topInPage))
                                    : 0
                            onRenameReviewOpening: outcome.reviewOpening()
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Kit.alpha(AppPalette.border, 0.55)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: Kit.spacingForm
                        Layout.rightMargin: Kit.spacingForm
                        Layout.topMargin: Kit.spacingRegular
                        Layout.bottomMargin: Kit.spacingRegular
                        KitText {
                            objectName: "downloads-page-count"
                            text: "Showing " + controller.page.countText
                            font.pixelSize: Kit.caption
                            secondary: true
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Button {
                            objectName: "downloads-load-more"
                            visible: controller.page.hasMore
                            enabled: controller.hasCurrentFilter
                            text: "Load more"
                            font.pixelSize: Kit.footnote
                            onClicked: controller.loadMore()
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: Kit.spacingForm
                        Layout.rightMargin: Kit.spacingForm
                        Layout.bottomMargin: Kit.spacingRegular
                        spacing: Kit.spacingSnug
                        SymbolIcon {
                            symbol: "info.circle"
                            size: Kit.footnote
                            color: AppPalette.secondaryText
                        }
                        KitText {
                            objectName: "downloads-note"
                            Layout.fillWidth: true
                            text: controller.note
                            font.pixelSize: Kit.footnote
                            secondary: true
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    FocusInView {
        id: pageFollower
        flickable: scroller
    }

    // What an action on a download did, under the page: in a short window the page scrolls as
    // one, and the browser's footer lies below every file it shows.
    FileActionOutcomeStrip {
        id: outcomeStrip
        lineName: "downloads-action-outcome"
        shown: controller.state !== DownloadsController.Empty
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: outcomeStrip.implicitHeight
        watch: outcome
        follower: pageFollower
    }

    DownloadSourcePicker {
        id: picker
        downloads: controller
        onChosen: sourceId => {
            controller.selectSource(sourceId);
            picker.close();
        }
    }

    FileContextMenu {
        id: fileMenu
        path: ""
        onTrashReviewOpening: outcome.reviewOpening()
    }

    function showMenu(path: string, item: Item, x: real, y: real) {
        fileMenu.path = path;
        fileMenu.popup(item, x, y);
    }
}
