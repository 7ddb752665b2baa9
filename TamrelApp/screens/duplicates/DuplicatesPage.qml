pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The duplicates screen: exact copies with one keeper per group, or a look-alike photo
// comparison of all or one connected folder. Nothing changes without the review sheet.
Item {
    id: page
    objectName: "duplicates-page"

    readonly property AppModel model: AppContext.model
    readonly property bool exact: duplicates.comparison === "exact"

    DuplicatesController {
        id: duplicates
        objectName: "duplicates-controller"
        model: page.model
        onReviewOpening: outcome.reviewOpening()
        // What the last review moved belongs to the groups it was confirmed in.
        onComparisonChanged: outcome.clear()
    }

    FileActionOutcomeWatch {
        id: outcome
        model: page.model
    }

    // A search started from the keyboard leaves the keyboard on its first result, or on the
    // button that started it when it found nothing, rather than on a button it disabled or hid.
    property Item focusAfterSearch: null
    readonly property bool searching: duplicates.isFinding || duplicates.isScanning
    onSearchingChanged: {
        if (!page.searching && page.focusAfterSearch)
            searchEnded.restart();
    }
    Timer {
        id: searchEnded
        interval: 0
        onTriggered: page.placeFocusAfterSearch()
    }
    // Once, as the search ends: then, or sooner when the window asks for a place for the keyboard
    // the hidden "Stop" held, so that it goes there in one step.
    function placeFocusAfterSearch(): bool {
        const from = page.focusAfterSearch;
        if (!from || page.searching)
            return false;
        page.focusAfterSearch = null;
        page.focusFirstResult(from);
        return true;
    }

    // A search for exact copies started here tells a screen reader what it found as it ends, as
    // a photo comparison does: the count of groups the footer shows, or the empty state, which is
    // heard only then (not as the page opens or its comparison changes, nor after a review took
    // the last copies away, whose own line is heard).
    property bool tellsExactOutcome: false
    Connections {
        target: duplicates
        function onStateChanged() {
            if (page.tellsExactOutcome && !duplicates.isFinding) {
                page.tellsExactOutcome = false;
                exactOutcome.restart();
            }
        }
    }
    // Once the groups and the footer show what the search found.
    Timer {
        id: exactOutcome
        interval: 0
        onTriggered: {
            if (duplicates.groupCount > 0)
                pager.tellCount();
            else
                emptyState.tellTitle();
        }
    }

    function focusFirstResult(fallback: Item) {
        scroller.forceLayout();
        const first = scroller.count > 0 ? scroller.itemAtIndex(0) : null;
        const control = first ? first.nextItemInFocusChain(true) : null;
        let above = control;
        while (above && above !== first)
            above = above.parent;
        if (control && above === first) {
            scroller.positionViewAtIndex(0, ListView.Contain);
            control.forceActiveFocus(Qt.TabFocusReason);
        } else {
            fallback.forceActiveFocus(Qt.TabFocusReason);
        }
    }

    // Whether the keyboard was last in the groups, until a control outside them takes it (a menu
    // or a sheet over the page holds it for the file meanwhile).
    property bool keyboardInGroups: false
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            // Tested for null on its own: joined with && the compiled code reads the holder as a
            // value.
            const holder = page.Window.activeFocusItem;
            if (holder === null)
                return;
            if (holder.activeFocusOnTab && Kit.holds(page, holder))
                page.keyboardInGroups = !Kit.holds(heading, holder) && !Kit.holds(groupsFooter, holder);
        }
    }
    // A group that goes with the keyboard (a Trash confirmed from its file's menu changes the
    // library once the review has closed) hands it on before it goes: the list would otherwise
    // hold it, and a reader hear the list, before the window found it a place.
    Connections {
        target: scroller.model
        function onRowsAboutToBeRemoved(parent, first: int, last: int) {
            const holder = page.Window.activeFocusItem;
            if (holder === null)
                return;
            for (let index = first; index <= last; ++index) {
                const group = scroller.itemAtIndex(index);
                if (group !== null && Kit.holds(group, holder)) {
                    page.keyboardInGroups = true;
                    page.placeLostFocus();
                    return;
                }
            }
        }
    }
    // The window asks when the control that held the keyboard went: "Stop", as a search it
    // started ends, leaves it where the search hands it on. A confirmed Trash or review
    // changes the library, which takes every group away until the files are compared again: the
    // keyboard goes to the button that compares them, in one step (the list it was in would
    // otherwise hold it, nameless, before the page's first control took it).
    function placeLostFocus(): bool {
        if (page.placeFocusAfterSearch())
            return page.Window.activeFocusItem !== null && page.Window.activeFocusItem.activeFocusOnTab;
        if (!page.keyboardInGroups)
            return false;
        page.keyboardInGroups = false;
        const find = (page.exact ? findCopiesButton : similarSection.findButton) as Item;
        if (!find.visible || !find.enabled)
            return false;
        scroller.positionViewAtBeginning();
        find.forceActiveFocus(Qt.TabFocusReason);
        return find.activeFocus;
    }

    // One scrolling list: the heading, the choice of comparison and the top of the chosen mode
    // scroll above its rows in its top margin; the groups of exact copies are its rows, made only
    // as they come into view, because a search may find thousands of groups. (The top and the
    // paging footer are items of the list's content rather than its header and footer, so that
    // they are made with the page and come first in the keyboard's order.)
    ListView {
        id: scroller
        objectName: "duplicates-scroller"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: page.exact ? duplicates.groups : duplicates.similarGroups
        delegate: page.exact ? exactGroup : similarGroup
        // The arrows are the groups' own (between copies, between photos): the list of groups
        // never takes them, or a group would take the keyboard from its control, and no control
        // would have it.
        keyNavigationEnabled: false
        spacing: Kit.spacingLarge
        topMargin: heading.height
        bottomMargin: groupsFooter.height
        // A list shown from its top stays at its top while the part above the groups grows or
        // shrinks (a search starting, the mode changing).
        property real marginShownAtTop: 0
        onTopMarginChanged: {
            if (contentY <= -marginShownAtTop + 0.5)
                contentY = -topMargin;
            marginShownAtTop = topMargin;
        }
        ScrollBar.vertical: KitScrollBar {
            label: "Duplicates"
            policy: ScrollBar.AlwaysOn
        }
        // The groups, named for a screen reader.
        Accessible.role: Accessible.Pane
        Accessible.name: "Duplicates"

        Item {
            id: heading
            parent: scroller.contentItem
            y: scroller.originY - height
            width: scroller.width
            // Under the top: the space before the first group, or the page's bottom margin.
            height: top.implicitHeight + Kit.spacingPage +
                    (groupsFooter.shown ? Kit.spacingLarge : Kit.spacingPage)

            ColumnLayout {
                id: top
                x: Kit.spacingPage
                y: Kit.spacingPage
                width: parent.width - 2 * Kit.spacingPage
                spacing: Kit.spacingWide

                SectionHeading {
                    Layout.fillWidth: true
                    title: "A little less repetition."
                    subtitle: "Find extra copies and photos that look alike. You choose what stays."
                }

                // The two comparisons, as a segmented choice.
                RowLayout {
                    objectName: "duplicate-comparison-mode"
                    Layout.maximumWidth: 340
                    spacing: Kit.spacingTight
                    Accessible.role: Accessible.PageTabList
                    Accessible.name: "Compare files"

                    BorderedButton {
                        objectName: "duplicate-comparison-exact"
                        Layout.fillWidth: true
                        text: "Exact copies"
                        prominent: page.exact
                        accessibleRole: Accessible.PageTab
                        accessibleChecked: page.exact
                        onClicked: duplicates.comparison = "exact"
                    }
                    BorderedButton {
                        objectName: "duplicate-comparison-similar"
                        Layout.fillWidth: true
                        text: "Similar photos"
                        prominent: !page.exact
                        accessibleRole: Accessible.PageTab
                        accessibleChecked: !page.exact
                        onClicked: duplicates.comparison = "similar"
                    }
                }

                // What the last review confirmed here moved, shown and heard once.
                FileActionOutcomeText {
                    objectName: "duplicates-action-outcome"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    watch: outcome
                }

                // Exact copies, above their groups.
                ColumnLayout {
                    objectName: "duplicates-exact"
                    visible: page.exact
                    Layout.fillWidth: true
                    spacing: Kit.spacingLarge

                    RowLayout {
                        Layout.fillWidth: true

                        KitText {
                            text: "Files with exactly the same contents."
                            secondary: true
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        BorderedButton {
                            id: findCopiesButton
                            objectName: "duplicates-find"
                            text: duplicates.isFinding ? "Checking…" : "Find copies"
                            // The search hands the keyboard on to the first group.
                            available: !duplicates.isFinding && duplicates.hasFiles
                            onClicked: {
                                outcome.clear();
                                page.focusAfterSearch = findCopiesButton;
                                page.tellsExactOutcome = true;
                                duplicates.findCopies();
                                if (!duplicates.isFinding) {
                                    page.focusAfterSearch = null;
                                    page.tellsExactOutcome = false;
                                }
                            }
                        }
                    }

                    RowLayout {
                        objectName: "duplicates-checking"
                        visible: duplicates.isFinding
                        Layout.topMargin: Kit.spacingWide
                        Layout.bottomMargin: Kit.spacingWide
                        spacing: Kit.spacingCompact

                        Spinner {
                            implicitWidth: 16
                            implicitHeight: 16
                            padding: 0
                            running: duplicates.isFinding
                            label: "Checking your files…"
                        }
                        KitText {
                            text: "Checking your files…"
                            secondary: true
                        }
                    }

                    EmptyLibraryState {
                        id: emptyState
                        objectName: "duplicates-empty"
                        titleIsOutcome: true
                        visible: duplicates.groupCount === 0 && !duplicates.unavailable
                        Layout.fillWidth: true
                        Layout.preferredHeight: 260
                        title: "One copy might be enough"
                        message: "Find extra copies in your connected folders, then choose the ones you no longer need."
                        symbol: "square.on.square"
                    }

                    EmptyLibraryState {
                        objectName: "duplicates-unavailable"
                        offersRebuild: true
                        rebuildName: "duplicates-rebuild-index"
                        titleIsOutcome: true
                        visible: duplicates.groupCount === 0 && duplicates.unavailable
                        Layout.fillWidth: true
                        Layout.preferredHeight: 260
                        title: UnavailableLibrary.title
                        message: UnavailableLibrary.message
                        symbol: UnavailableLibrary.symbol
                    }
                }

                SimilarPhotosSection {
                    id: similarSection
                    visible: !page.exact
                    onComparisonStarted: {
                        outcome.clear();
                        page.focusAfterSearch = similarSection.findButton;
                    }
                    Layout.fillWidth: true
                    controller: duplicates
                }
            }
        }

        Item {
            id: groupsFooter
            readonly property bool exact: page.exact
            readonly property bool shown: exact ? duplicates.groupCount > 0
                                                : duplicates.similarGroupCount > 0

            parent: scroller.contentItem
            y: scroller.originY + scroller.contentHeight
            width: scroller.width
            height: shown ? Kit.spacingLarge + pager.implicitHeight + Kit.spacingPage : 0

            PagingFooter {
                id: pager
                visible: groupsFooter.shown
                x: Kit.spacingPage
                y: Kit.spacingLarge
                width: parent.width - 2 * Kit.spacingPage
                // (`page` here is the footer's own property, not the page.)
                page: groupsFooter.exact ? duplicates.exactPage : duplicates.similarPage
                identifier: groupsFooter.exact ? "duplicates-load-more" : "similar-groups-load-more"
                countIsOutcome: true
            }
        }

        Component {
            id: exactGroup

            ExactCopyGroup {
                x: Kit.spacingPage
                width: scroller.width - 2 * Kit.spacingPage
                controller: duplicates
            }
        }

        Component {
            id: similarGroup

            SimilarPhotoGroup {
                x: Kit.spacingPage
                width: scroller.width - 2 * Kit.spacingPage
                controller: duplicates
            }
        }
    }

    // Tab scrolls the groups to the control it reaches.
    FocusInView {
        flickable: scroller
    }
}
