pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The overview page: a greeting, the library as six folders, four cleanup categories, the files
// added last and the sites downloads came from. Every card and row leads to its screen.
Item {
    id: page
    objectName: "home-page"

    readonly property AppModel model: AppContext.model
    readonly property bool indexing: page.model ? page.model.folders.isIndexing : false

    HomeController {
        id: home
        model: page.model
        cleanup: AppContext.cleanupOverview
        pageWidth: page.width
    }

    // What a Trash from a recent file's menu did.
    FileActionOutcomeWatch {
        id: outcome
        model: page.model
        followsEveryReview: true
    }

    // The recent file the keyboard was on last, until another control of the page takes it (a
    // menu or a sheet over the page holds it for the file): when its row goes (a Trash from its
    // menu), the keyboard goes on to the file now in its place, else the one before. The window
    // asks when the control that held the keyboard went.
    property int recentKeyboardRow: -1
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const holder = page.Window.activeFocusItem;
            if (holder && holder.activeFocusOnTab && Kit.holds(page, holder)
                    && holder.parent !== recentColumn)
                page.recentKeyboardRow = -1;
        }
    }
    // Shown from elsewhere (a command, the header's way home), the page gives the keyboard to its
    // recent files, on the one it held last; with none, to its first control.
    function arrivalList(): Item {
        if (recentRows.count === 0)
            return null;
        return recentRows.itemAt(Math.max(0, Math.min(page.recentKeyboardRow, recentRows.count - 1)));
    }
    function arrivalSettled(): bool {
        return true;
    }
    signal arrivalChanged()

    function placeLostFocus(): bool {
        if (page.recentKeyboardRow < 0 || recentRows.count === 0)
            return false;
        const row = recentRows.itemAt(Math.min(page.recentKeyboardRow, recentRows.count - 1));
        if (!row)
            return false;
        row.forceActiveFocus(Qt.TabFocusReason);
        return row.activeFocus;
    }

    Flickable {
        id: scroller
        objectName: "home-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Home"
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 56, 1500)
            x: (scroller.width - column.width) / 2
            y: 28
            spacing: Kit.spacingPage

            // The greeting, and the library's size with the refresh button once a folder is in.
            RowLayout {
                objectName: "home-introduction"
                Layout.fillWidth: true
                spacing: Kit.spacingRoomy

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingTight

                    KitText {
                        objectName: "home-greeting"
                        Layout.fillWidth: true
                        text: home.greeting() + "."
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.largeTitle
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.9
                        color: AppPalette.text
                        elide: Text.ElideRight
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 18

                        KitText {
                            objectName: "home-subtitle"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !page.indexing
                            text: home.hasRoots ? "Files from your connected folders, all in one place."
                                                : "Your files, with a little more clarity."
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.body
                            color: AppPalette.secondaryText
                        }
                        RowLayout {
                            objectName: "home-indexing-status"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.indexing
                            spacing: Kit.spacingCompact

                            Spinner {
                                objectName: "home-indexing-spinner"
                                implicitWidth: 14
                                implicitHeight: 14
                                padding: 0
                                running: page.indexing
                                label: "Scanning files in the background"
                            }
                            KitText {
                                text: "Finding your files…"
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.body
                                color: AppPalette.secondaryText
                            }
                            PressButton {
                                objectName: "home-pause"
                                text: "Pause"
                                onClicked: home.pauseIndexing()
                                contentItem: Text {
                                    text: "Pause"
                                    textFormat: Text.PlainText
                                    font.pixelSize: Kit.caption
                                    color: AppPalette.accent
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    objectName: "home-item-count"
                    visible: home.hasRoots
                    spacing: 0

                    KitText {
                        Layout.alignment: Qt.AlignRight
                        text: home.itemCountText
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.figure
                        font.weight: Font.Medium
                        color: AppPalette.text
                    }
                    KitText {
                        Layout.alignment: Qt.AlignRight
                        text: "files, all together"
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.footnote
                        color: AppPalette.secondaryText
                    }
                }

                GlassButton {
                    id: refresh
                    objectName: "home-refresh"
                    visible: home.hasRoots
                    // It keeps the keyboard through the scan it starts.
                    available: !page.indexing
                    implicitWidth: 34
                    implicitHeight: 34
                    // Centres the symbol in the round control.
                    padding: (refresh.implicitWidth - refresh.symbolSize) / 2
                    radius: refresh.implicitHeight / 2
                    symbol: "arrow.clockwise"
                    symbolSize: 13
                    text: "Refresh your files"
                    showsText: false
                    ToolTip.visible: refresh.hovered
                    ToolTip.text: "Refresh your files"
                    onClicked: home.refresh()
                }
            }

            // Shown until the first folder is connected.
            CardBackground {
                objectName: "home-connection-card"
                visible: !home.hasRoots
                Layout.fillWidth: true
                Layout.preferredHeight: connection.implicitHeight + 40
                radius: Kit.radiusCard

                RowLayout {
                    id: connection
                    anchors.fill: parent
                    anchors.margins: Kit.spacingLarge
                    spacing: Kit.spacingRoomy

                    Rectangle {
                        Layout.preferredWidth: 52
                        Layout.preferredHeight: 52
                        radius: Kit.radiusGlass
                        color: Kit.alpha(AppPalette.accent, 0.08)

                        Text {
                            anchors.centerIn: parent
                            text: Symbols.glyphFor(UnavailableLibrary.waiting ? UnavailableLibrary.symbol : "desktopcomputer")
                            textFormat: Text.PlainText
                            font.family: Symbols.fontFamily
                            font.pixelSize: Kit.symbolTile
                            color: AppPalette.accent
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Kit.spacingTight

                        KitText {
                            objectName: "home-connection-title"
                            Layout.fillWidth: true
                            text: UnavailableLibrary.waiting ? UnavailableLibrary.title : "Make yourself at home"
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.cardTitle
                            font.weight: Font.DemiBold
                            color: AppPalette.text
                            wrapMode: Text.Wrap
                        }
                        KitText {
                            objectName: "home-connection-message"
                            Layout.fillWidth: true
                            text: UnavailableLibrary.waiting ? UnavailableLibrary.message
                                                             : "Connect a folder once. Tamrel keeps your files and cleanup up to date."
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.callout
                            color: AppPalette.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                    Button {
                        id: chooseFolder
                        objectName: "choose-first-folder"
                        // A folder connected now could not be kept.
                        visible: !UnavailableLibrary.waiting
                        text: "Choose folder"
                        Accessible.name: "Choose folder"
                        padding: Kit.spacingCompact
                        leftPadding: Kit.spacingSection
                        rightPadding: Kit.spacingSection
                        opacity: chooseFolder.pressed ? 0.82 : 1
                        contentItem: Text {
                            text: chooseFolder.text
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.body
                            font.weight: Font.Medium
                            color: AppPalette.onAccent
                        }
                        background: Rectangle {
                            radius: Kit.radiusPanel
                            color: AppPalette.accent
                        }
                        onClicked: home.chooseFolder()
                    }
                }
            }

            // The library as six folders.
            KitSection {
                objectName: "home-library"
                Layout.fillWidth: true
                title: "Your library"
                moreTitle: "All files"
                moreName: "home-all-files"
                onMoreActivated: home.showAllFiles()

                HomeCardGrid {
                    id: libraryGrid
                    objectName: "home-library-grid"
                    Layout.fillWidth: true
                    columns: home.libraryColumns
                    count: home.categories.count
                    rowHeight: FolderLibraryCard.Height
                    spacing: Kit.spacingSection

                    Repeater {
                        model: home.categories

                        FolderLibraryCard {
                            id: category
                            required property int index
                            objectName: "home-category-" + category.index
                            x: libraryGrid.cellX(category.index)
                            y: libraryGrid.cellY(category.index)
                            width: libraryGrid.cellWidth(category.index)
                            onActivated: home.openCategory(category.index)
                        }
                    }
                }
            }

            // Four cleanup categories with what the last scan found.
            KitSection {
                objectName: "home-cleanup"
                Layout.fillWidth: true
                title: "Room for more"
                subtitle: "Choose what stays."
                moreTitle: "Review cleanup"
                moreName: "home-review-cleanup"
                onMoreActivated: home.reviewCleanup()

                HomeCardGrid {
                    id: cleanupGrid
                    objectName: "home-cleanup-grid"
                    Layout.fillWidth: true
                    columns: home.cleanupColumns
                    count: home.cleanupCards.count
                    rowHeight: CleanupHomeCard.Height
                    spacing: Kit.spacingMedium

                    Repeater {
                        model: home.cleanupCards

                        CleanupHomeCard {
                            id: cleanupCard
                            required property int index
                            objectName: "home-cleanup-" + cleanupCard.index
                            x: cleanupGrid.cellX(cleanupCard.index)
                            y: cleanupGrid.cellY(cleanupCard.index)
                            width: cleanupGrid.cellWidth(cleanupCard.index)
                            onActivated: home.openCleanupCard(cleanupCard.index)
                        }
                    }
                }
            }

            // Recent files and download sources, side by side on a wide page.
            GridLayout {
                objectName: "home-lists"
                Layout.fillWidth: true
                columns: home.sourcesBesideRecent ? 2 : 1
                columnSpacing: Kit.spacingWide
                rowSpacing: Kit.spacingPage

                KitSection {
                    objectName: "home-recent"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    title: "Recently added"
                    moreTitle: "See all"
                    moreName: "home-see-all"
                    onMoreActivated: home.showRecentFiles()

                    CardBackground {
                        Layout.fillWidth: true
                        radius: Kit.radiusList
                        Layout.preferredHeight: recentColumn.implicitHeight + 12

                        Column {
                            id: recentColumn
                            y: 6
                            width: parent.width

                            HomeEmptyMessage {
                                visible: home.recentFiles.count === 0
                                width: recentColumn.width
                                title: home.unavailable ? UnavailableLibrary.title : "Your next find starts here"
                                detail: home.unavailable ? UnavailableLibrary.message
                                                         : "Files from your connected folders will appear here."
                                symbol: home.unavailable ? UnavailableLibrary.symbol : "doc.text.magnifyingglass"
                                offersRebuild: home.unavailable
                                rebuildName: "home-recent-rebuild-index"
                            }
                            // A recent file that leaves with the keyboard hands it to the file
                            // that takes its place.
                            KeyboardOnRows {
                                id: recentKeyboard
                                repeater: recentRows
                            }
                            // One stop of Tab: the keyboard enters on the file it left, and Up,
                            // Down, Home and End move between the files.
                            Repeater {
                                id: recentRows
                                model: home.recentFiles
                                function step(from: int, key: int) {
                                    let to = Kit.endIndex(key, recentRows.count);
                                    if (to < 0)
                                        to = key === Qt.Key_Up ? from - 1 : from + 1;
                                    const row = recentRows.itemAt(Math.max(0, Math.min(recentRows.count - 1, to)));
                                    if (row)
                                        row.forceActiveFocus(Qt.TabFocusReason);
                                }

                                HomeRecentRow {
                                    id: recentRow
                                    required property int index
                                    objectName: "home-recent-" + recentRow.index
                                    width: recentColumn.width
                                    showsDivider: recentRow.index < home.recentFiles.count - 1
                                    activeFocusOnTab: recentKeyboard.isTabStop(recentRow.path, recentRow.index)
                                    onActivated: home.openRecentFile(recentRow.index)
                                    onMoveKey: key => recentRows.step(recentRow.index, key)
                                    onActiveFocusChanged: {
                                        if (recentRow.activeFocus) {
                                            page.recentKeyboardRow = recentRow.index;
                                            recentKeyboard.entered(recentRow.path);
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Under the files, where a Trash from a file's menu left its row.
                    FileActionOutcomeText {
                        objectName: "home-action-outcome"
                        Layout.fillWidth: true
                        Layout.topMargin: Kit.spacingSmall
                        wrapMode: Text.Wrap
                        watch: outcome
                        follower: follower
                    }
                }

                KitSection {
                    objectName: "home-sources"
                    Layout.fillWidth: !home.sourcesBesideRecent
                    Layout.preferredWidth: home.sourcesBesideRecent ? home.sourcesWidth : -1
                    Layout.alignment: Qt.AlignTop
                    title: "Downloaded from"
                    moreTitle: "All"
                    moreName: "home-all-sources"
                    onMoreActivated: home.showAllSources()

                    CardBackground {
                        Layout.fillWidth: true
                        radius: Kit.radiusList
                        Layout.preferredHeight: sourcesColumn.implicitHeight + 12

                        Column {
                            id: sourcesColumn
                            y: 6
                            width: parent.width

                            HomeEmptyMessage {
                                visible: home.sources.count === 0
                                width: sourcesColumn.width
                                title: home.unavailable ? UnavailableLibrary.title : "Know where it came from"
                                detail: home.unavailable ? UnavailableLibrary.message
                                                         : "Downloads with a website source show up here."
                                symbol: home.unavailable ? UnavailableLibrary.symbol : "arrow.down.circle"
                                offersRebuild: home.unavailable
                                rebuildName: "home-sources-rebuild-index"
                            }
                            Repeater {
                                model: home.sources

                                HomeSourceRow {
                                    id: sourceRow
                                    required property int index
                                    objectName: "home-source-" + sourceRow.index
                                    width: sourcesColumn.width
                                    showsDivider: sourceRow.index < home.sources.count - 1
                                    onActivated: home.openSource(sourceRow.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        id: follower
        flickable: scroller
    }
}
