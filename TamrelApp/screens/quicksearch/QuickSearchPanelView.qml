pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The content of the Quick Search panel: the search field, the matches (or a searching, empty or
// error state in their place) and the footer with the modifier hints. Return, Enter, Escape and
// the vertical arrows never reach the field: the controller takes them first.
Rectangle {
    id: view
    objectName: "quick-search-view"

    required property QuickSearchPanelController controller
    required property QuickSearchState state
    signal moveRequested

    readonly property bool searching: view.state.isSearching
    readonly property bool emptyQuery: view.state.query.length === 0
    readonly property bool unavailable: view.controller?.unavailable ?? false

    radius: Kit.radiusList
    color: AppPalette.surface
    border.width: 1
    border.color: Kit.alpha(AppPalette.border, 0.7)

    // Where a screen reader is: on the selected match once the user moves the selection (the
    // arrow keys, a click), back in the field, where the caret is, as they type again. A search
    // selecting its first match moves it nowhere.
    property bool readerOnMatches: false
    Connections {
        target: view.state
        function onSelectionMoved() {
            view.readerOnMatches = true;
        }
    }

    // A search answered with no matches: only then is the empty text an alert. It also shows as
    // the panel opens, as a new search clears the matches and as the panel closes, where a
    // screen reader would speak an alert as it shows.
    property bool answeredEmpty: false

    // What a search found is heard once the matches answer what was typed: how many, or that
    // none did; never the answers to the keystrokes on the way.
    Connections {
        target: view.state
        function onSettled() {
            if (!view.emptyQuery && !view.state.hasError)
                KitAccessibility.alert(view.state.matches.count > 0 ? heading : emptyTitle);
        }
        function onIsSearchingChanged() {
            if (!view.state.isSearching)
                view.answeredEmpty = !view.emptyQuery && !view.state.hasError
                                     && view.state.matches.count === 0;
        }
    }

    // The Menu key and Shift+F10 open the selected match's file menu; the field has no menu of
    // its own and lets them through. What the menu shows in the main window (the file's details,
    // a Trash review) shows there with the file in the library, as Ctrl+Return shows it.
    Keys.onPressed: event => {
        if (!Kit.opensMenu(event.key, event.modifiers))
            return;
        event.accepted = true;
        const selected = view.state.selectedID;
        const row = list.visible && selected.length > 0 ? list.itemAtIndex(view.state.matches.rowOf(selected)) : null;
        if (!row)
            return;
        fileMenu.path = selected;
        fileMenu.popupOver(row);
    }
    FileContextMenu {
        id: fileMenu
        path: ""
        trashesFolders: false
        onEntryChosen: action => {
            if (action === "inspect" || action === "reviewTrash")
                view.controller.showMatchInLibrary(fileMenu.path);
        }
    }

    // Dragging the background moves the panel.
    DragHandler {
        target: null
        onActiveChanged: {
            if (active)
                view.moveRequested();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Kit.spacingRoomy
            spacing: Kit.spacingMedium

            SymbolIcon {
                symbol: "magnifyingglass"
                size: 20
                color: AppPalette.accent
            }
            TextField {
                id: field
                objectName: "quick-search-field"
                Layout.fillWidth: true
                placeholderText: "Search files, try “resume” or “invoice”…"
                text: view.state.query
                placeholderTextColor: AppPalette.secondaryText
                color: AppPalette.text
                font.pixelSize: Kit.title3
                background: null
                focus: true
                Accessible.name: "Search files"
                // Before the key changes the text, so that a reader hears it in the field.
                Keys.onPressed: event => {
                    if (view.readerOnMatches && event.text.length > 0) {
                        view.readerOnMatches = false;
                        KitAccessibility.announceCurrent(field);
                    }
                }
                onTextEdited: view.state.query = field.text
                Component.onCompleted: field.forceActiveFocus()
            }
            Spinner {
                objectName: "quick-search-progress"
                label: "Searching"
                visible: view.searching
                running: view.searching
                padding: 0
                implicitWidth: 16
                implicitHeight: 16
            }
            PressButton {
                objectName: "quick-search-close"
                text: "Close Quick Search"
                contentItem: Text {
                    text: "esc"
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
                onClicked: view.controller.dismiss()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppPalette.border
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingRoomy
            Layout.rightMargin: Kit.spacingRoomy
            Layout.topMargin: Kit.spacingRegular
            Layout.bottomMargin: Kit.spacingSmall

            KitText {
                id: heading
                objectName: "quick-search-heading"
                Layout.fillWidth: true
                // An alert heard only when a search's count is told: a reader learns an element's
                // role once, so the role never changes.
                readonly property bool accessibleToldOnly: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: view.emptyQuery ? heading.text : view.state.matchCountText
                text: view.emptyQuery ? "RECENT FILES" : "MATCHING FILES"
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                font.weight: Font.DemiBold
                color: AppPalette.secondaryText
            }
            KitText {
                text: "↑ ↓ select · Return open"
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "quick-search-error"
                visible: view.state.hasError
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: Kit.spacingSmall

                KitText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Search couldn’t finish"
                    // Heard as it shows, which it does only while the search failed.
                    Accessible.role: Accessible.AlertMessage
                    font.pixelSize: Kit.headline
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }
                KitText {
                    objectName: "quick-search-error-message"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: view.state.errorMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.callout
                    color: AppPalette.secondaryText
                }
            }

            ColumnLayout {
                objectName: "quick-search-empty"
                visible: !view.state.hasError && view.state.matches.count === 0
                anchors.centerIn: parent
                width: parent.width - 64
                spacing: Kit.spacingCompact

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: Symbols.glyphFor(view.searching ? "magnifyingglass"
                                           : view.unavailable ? UnavailableLibrary.symbol
                                           : "doc.text.magnifyingglass")
                    textFormat: Text.PlainText
                    font.family: Symbols.fontFamily
                    font.pixelSize: Kit.symbolState
                    color: AppPalette.accent
                }
                KitText {
                    id: emptyTitle
                    objectName: "quick-search-empty-title"
                    readonly property bool accessibleToldOnly: true
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: emptyTitle.text
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: view.searching ? "Finding your files…"
                                         : view.unavailable ? UnavailableLibrary.title
                                         : ((view.controller?.hasRoots ?? false) ? "No matching files"
                                                                     : "Connect your files to begin")
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.headline
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }
                KitText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: view.unavailable ? UnavailableLibrary.message
                          : (view.controller?.hasRoots ?? false)
                          ? "Try a filename, a word in a document, or text from a screenshot."
                          : "Open Tamrel and choose the folders you want to search."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.callout
                    color: AppPalette.secondaryText
                }
                RebuildIndexButton {
                    objectName: "quick-search-rebuild-index"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Kit.spacingSmall
                    offered: view.unavailable && !view.searching
                }
            }

            ListView {
                id: list
                objectName: "quick-search-list"
                Accessible.role: Accessible.List
                Accessible.name: view.emptyQuery ? "Recent files" : "Matching files"
                visible: !view.state.hasError && view.state.matches.count > 0
                anchors.fill: parent
                anchors.leftMargin: Kit.spacingCompact
                anchors.rightMargin: Kit.spacingCompact
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: view.state.matches
                ScrollBar.vertical: KitScrollBar {
                    label: "Matches"
                    policy: ScrollBar.AsNeeded
                }

                delegate: QuickSearchRow {
                    id: match
                    width: list.width
                    selected: view.state.selectedID === match.path
                    readerOnMatches: view.readerOnMatches
                    onSelect: view.state.choose(match.path)
                    onOpen: view.controller.openMatch(match.path)
                }
            }

            // The selected row is always in view; a cleared selection does not scroll, nor does
            // a row a click chose, which stays under the pointer.
            Connections {
                target: view.state
                function onSelectedIDChanged() {
                    const selected = view.state.selectedID;
                    if (selected.length === 0 || Kit.pointing)
                        return;
                    const row = view.state.matches.rowOf(selected);
                    if (row >= 0)
                        list.positionViewAtIndex(row, ListView.Contain);
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppPalette.border
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingRoomy
            Layout.rightMargin: Kit.spacingMedium
            Layout.topMargin: Kit.spacingCompact
            Layout.bottomMargin: Kit.spacingCompact

            KitText {
                Layout.fillWidth: true
                text: "Ctrl+Return Show in Tamrel · Alt+Return Show in Files"
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
                elide: Text.ElideRight
            }
            PressButton {
                id: allResults
                objectName: "quick-search-all-results"
                text: view.emptyQuery ? "Open Tamrel" : "All results"
                contentItem: Text {
                    text: allResults.text
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    font.weight: Font.Medium
                    color: AppPalette.accent
                }
                onClicked: view.controller.showAllResults()
            }
        }
    }
}
