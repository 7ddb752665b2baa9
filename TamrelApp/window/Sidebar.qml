pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The navigation column: the brand, entries, categories, locations, the More group and saved
// searches in a scrolling list, and the settings entries with the indexing status pinned below.
// The rows and what they do come from SidebarModel; this file only lays them out.
Item {
    id: sidebar
    objectName: "sidebar"
    implicitWidth: 220

    readonly property AppModel model: AppContext.model

    // Gives the keyboard to the entry of the current section, and answers that entry (a window
    // in the back holds no focus to tell it by); null when no entry of it shows.
    function focusCurrentEntry(): Item {
        // The list makes its rows as it next lays out: a sidebar just made (at the start) has
        // none before its first frame, and the keyboard would go elsewhere.
        list.forceLayout();
        for (const rows of [list.contentItem.children, footer.children]) {
            for (let i = 0; i < rows.length; ++i) {
                const entry = rows[i] as SidebarItem;
                if (entry && entry.takeFocus())
                    return entry.part;
            }
        }
        return null;
    }

    // Whether one of its rows is changing the section now: the keyboard stays in the sidebar,
    // where the user goes on choosing.
    function choosingSection(): bool {
        return listRows.choosing() || footerRows.choosing();
    }

    ChromeBackground {
        anchors.fill: parent
        sidebar: true
    }

    // The keyboard goes through the rows in the order they are listed. A row the list makes after
    // its neighbours (a folder connected while the window is open, More's entries) would come
    // last otherwise: Tab and the arrows follow the order of the list's children.
    function orderRows() {
        for (let i = 1; i < list.count; ++i) {
            const previous = list.itemAtIndex(i - 1);
            const current = list.itemAtIndex(i);
            if (previous && current)
                KitFocusOrder.placeAfter(current, previous);
        }
    }
    Timer {
        id: reorderRows
        interval: 0
        onTriggered: sidebar.orderRows()
    }

    Timer {
        id: revealMore
        interval: 0
        onTriggered: list.positionViewAtIndex(listRows.lastMoreRow(), ListView.Contain)
    }

    // A folder just connected comes into view under its Locations heading: in a short window
    // both would stay below the fold, or under the fade at its edge. In the middle of the list it
    // is clear of the fade whatever rows follow it. It stays there while the rows around it
    // settle (the connection line above it changes as its scan runs and ends), until the user
    // scrolls the list or opens More. The row with the keyboard stays in view all the same (its
    // ring shows where the keyboard is): in a window too short for both, it wins.
    property string revealedFolder: ""
    Timer {
        id: revealFolder
        interval: 0
        onTriggered: {
            const row = listRows.folderRow(sidebar.revealedFolder);
            if (row < 0)
                return;
            list.positionViewAtIndex(row, ListView.Center);
            keyboardInView.reveal(sidebar.Window.activeFocusItem);
        }
    }
    Connections {
        target: list
        function onContentHeightChanged() {
            if (sidebar.revealedFolder.length > 0)
                revealFolder.restart();
        }
        function onMovementStarted() {
            sidebar.revealedFolder = "";
        }
    }

    // Tab scrolls the list to the row it reaches, as in a short window with More open.
    FocusInView {
        id: keyboardInView
        flickable: list
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "sidebar-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Kit.spacingHairline
            leftMargin: Kit.spacingRegular
            rightMargin: Kit.spacingRegular
            bottomMargin: Kit.spacingRegular
            boundsBehavior: Flickable.StopAtBounds
            // The rows move the keyboard themselves; the list's own current row is no place to
            // leave it.
            keyNavigationEnabled: false
            onCountChanged: reorderRows.restart()
            // The rows are few: all of them stay made, so Tab reaches the first and the last row
            // whatever part of a short list is in view (a row out of view may not exist otherwise).
            cacheBuffer: 4000
            // In a short window the bar stays drawn, so the rows below the fold are known to exist.
            ScrollBar.vertical: KitScrollBar {
                label: qsTr("Sidebar")
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            model: SidebarModel {
                id: listRows
                model: sidebar.model
                onCleanUpChosen: {
                    if (AppContext.cleanup)
                        AppContext.cleanup.showAllCategories();
                }
                onFolderAdded: path => {
                    sidebar.revealedFolder = path;
                    revealFolder.restart();
                }
                // Opening More brings its entries into view, once the list has laid them out.
                onAdvancedExpandedChanged: {
                    sidebar.revealedFolder = "";
                    if (listRows.advancedExpanded)
                        revealMore.restart();
                }
            }
            delegate: SidebarItem {
                rows: listRows
                stepScope: sidebar
                width: list.width - list.leftMargin - list.rightMargin
            }

        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingLarge
            Layout.rightMargin: Kit.spacingLarge
            implicitHeight: 1
            color: Kit.alpha(AppPalette.border, 0.8)
        }

        Column {
            id: footer
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingRegular
            Layout.rightMargin: Kit.spacingRegular
            Layout.topMargin: Kit.spacingCompact
            spacing: Kit.spacingHairline

            Repeater {
                model: SidebarModel {
                    id: footerRows
                    footer: true
                    model: sidebar.model
                    onCleanUpChosen: {
                        if (AppContext.cleanup)
                            AppContext.cleanup.showAllCategories();
                    }
                }
                delegate: SidebarItem {
                    rows: footerRows
                    stepScope: sidebar
                    width: footer.width
                }
            }

            // The indexing status. A screen reader is told as indexing starts and as it ends,
            // never of the progress in between.
            Item {
                id: status
                objectName: "sidebar-status"
                width: footer.width
                implicitHeight: statusRow.implicitHeight + 22
                Accessible.role: Accessible.AlertMessage
                Accessible.name: footerRows.indexingAnnouncement.length > 0
                                 ? footerRows.indexingAnnouncement : footerRows.statusText

                Connections {
                    target: footerRows
                    function onIndexingAnnounced() {
                        KitAccessibility.alert(status);
                    }
                }

                RowLayout {
                    id: statusRow
                    anchors.fill: parent
                    anchors.leftMargin: Kit.spacingGutter
                    anchors.rightMargin: Kit.spacingGutter
                    spacing: Kit.spacingSnug

                    Rectangle {
                        objectName: "sidebar-status-dot"
                        implicitWidth: 5
                        implicitHeight: 5
                        radius: height / 2
                        color: footerRows.indexing ? Kit.orange : AppPalette.accent
                    }
                    KitText {
                        objectName: "sidebar-status-text"
                        Layout.fillWidth: true
                        text: footerRows.statusText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: Kit.caption2
                        color: AppPalette.secondaryText
                    }
                    Spinner {
                        objectName: "sidebar-status-spinner"
                        label: "Indexing"
                        visible: footerRows.indexing
                        running: footerRows.indexing
                        implicitWidth: 14
                        implicitHeight: 14
                        padding: 0
                    }
                }
            }
        }
    }

    // Rows continue below the fold: the last visible ones fade out.
    Rectangle {
        objectName: "sidebar-more-below"
        x: list.x
        y: list.y + list.height - height
        width: list.width - Kit.spacingRegular
        height: Kit.spacingPage
        visible: !list.atYEnd
        gradient: Gradient {
            GradientStop { position: 0; color: Kit.alpha(AppPalette.sidebar, 0) }
            GradientStop { position: 1; color: AppPalette.sidebar }
        }
    }
}
