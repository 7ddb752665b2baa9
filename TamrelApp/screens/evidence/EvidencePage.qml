pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Evidence search: a question over the indexed text, answered with literal passages, each with
// the file it comes from; the selected file's details beside them.
Item {
    id: page
    objectName: "evidence-page"

    readonly property AppModel model: AppContext.model

    EvidenceController {
        id: evidence
        objectName: "evidence-controller"
        model: page.model
    }

    FileActionOutcomeWatch {
        id: outcome
        model: page.model
    }

    // The passage the keyboard was on last, until another control of the page takes it (a menu or
    // a sheet over the page holds it for the file): when its card goes (a Trash from its menu), the
    // keyboard goes on to the passage now in its place, else the one before. The window asks when
    // the control that held the keyboard went.
    property int citationKeyboardRow: -1
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            // The holder is tested for null on its own: compiled ahead of time, one joined with &&
            // is read as a value.
            const holder = page.Window.activeFocusItem;
            if (holder === null || !holder.activeFocusOnTab)
                return;
            if (Kit.holds(page, holder)) {
                page.citationKeyboardRow = page.citationHolding(holder);
                page.inspectKeyboardPassage();
            }
        }
    }
    // Up, Down, Home and End from the passage at `from`: the keyboard goes to the passage before,
    // after, first or last, and stays at either end.
    function stepPassage(from: int, key: int) {
        let to = Kit.endIndex(key, citations.count);
        if (to < 0)
            to = key === Qt.Key_Up ? from - 1 : from + 1;
        const card = citations.itemAt(Math.max(0, Math.min(citations.count - 1, to))) as EvidenceCard;
        if (card !== null)
            card.takeKeyboard();
    }

    // While the details show, they name the file of the passage the keyboard is on, the file its
    // keys act on.
    function inspectKeyboardPassage() {
        // Inspecting the file already shown changes nothing.
        if (page.citationKeyboardRow >= 0 && evidence.inspecting)
            evidence.inspect(page.citationKeyboardRow);
    }
    function citationHolding(holder: Item): int {
        for (let index = 0; index < citations.count; ++index) {
            if (Kit.holds(citations.itemAt(index), holder))
                return index;
        }
        return -1;
    }
    function placeLostFocus(): bool {
        if (page.citationKeyboardRow < 0 || citations.count === 0)
            return false;
        const last = citations.count - 1;
        const card = citations.itemAt(Math.min(page.citationKeyboardRow, last)) as EvidenceCard;
        if (card === null)
            return false;
        card.takeKeyboard();
        return page.Window.activeFocusItem !== null && page.Window.activeFocusItem.activeFocusOnTab;
    }

    // How a search for evidence ended, told to screen readers: the page itself only changes.
    readonly property int searchState: evidence.state
    onSearchStateChanged: {
        // A file action's outcome belongs to the answer it was confirmed in, not the next one's.
        if (page.searchState === EvidenceController.Searching)
            outcome.clear();
        if (page.searchState === EvidenceController.Results)
            KitAccessibility.alert(sourceCount);
        else if (page.searchState === EvidenceController.NoEvidence)
            KitAccessibility.alert(noEvidenceState);
        else if (page.searchState === EvidenceController.Failed)
            KitAccessibility.alert(failedState);
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 420
            spacing: 0

            Flickable {
                id: scroller
                objectName: "brain-scroller"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: column.implicitHeight + 56
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: KitScrollBar {
                    label: "Evidence"
                    policy: ScrollBar.AlwaysOn
                }

                ColumnLayout {
                    id: column
                    x: Kit.spacingPage
                    y: Kit.spacingPage
                    width: scroller.width - 2 * Kit.spacingPage
                    spacing: Kit.spacingWide

                    SectionHeading {
                        objectName: "brain-heading"
                        Layout.fillWidth: true
                        title: "Find the thought behind the file."
                        subtitle: "Ask about your indexed documents and screenshots. Every excerpt has a source."
                    }

                    StatusPill {
                        title: "Local evidence search"
                        symbol: "quote.bubble"
                    }

                    Rectangle {
                        objectName: "brain-question-box"
                        Layout.fillWidth: true
                        implicitHeight: questionRow.implicitHeight + 32
                        radius: Kit.radiusSheet
                        color: Kit.alpha(Kit.quaternary, 0.4)

                        RowLayout {
                            id: questionRow
                            anchors.fill: parent
                            anchors.margins: Kit.spacingRoomy
                            spacing: Kit.spacingMedium

                            SymbolIcon {
                                symbol: "sparkle.magnifyingglass"
                                size: Kit.symbolBadge
                                color: AppPalette.accent
                            }
                            TextField {
                                id: field
                                objectName: "brain-question"
                                Layout.fillWidth: true
                                text: evidence.question
                                placeholderText: "What do you remember?"
                                placeholderTextColor: AppPalette.secondaryText
                                color: AppPalette.text
                                selectionColor: Kit.alpha(AppPalette.accent, 0.35)
                                selectedTextColor: AppPalette.text
                                font.pixelSize: Kit.body
                                background: null
                                Accessible.name: "What do you remember?"
                                onTextEdited: evidence.question = field.text
                                onAccepted: evidence.findEvidence()
                            }
                            BorderedButton {
                                objectName: "brain-find"
                                text: "Find evidence"
                                prominent: true
                                enabled: evidence.canSubmit
                                onClicked: evidence.findEvidence()
                            }
                        }
                    }

                    KitText {
                        Layout.fillWidth: true
                        text: "Matches are literal excerpts from indexed text. This release does not generate answers or infer facts from filenames."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.caption
                        color: AppPalette.secondaryText
                    }

                    Surface {
                        objectName: "brain-suggestion"
                        visible: evidence.state === EvidenceController.Suggestion
                        Layout.fillWidth: true
                        implicitHeight: suggestion.implicitHeight + 48

                        ColumnLayout {
                            id: suggestion
                            width: parent.width
                            spacing: Kit.spacingBlock

                            RowLayout {
                                spacing: Kit.spacingCompact
                                SymbolIcon {
                                    symbol: UnavailableLibrary.waiting ? UnavailableLibrary.symbol : "lightbulb"
                                    size: Kit.headline
                                    color: AppPalette.text
                                }
                                KitText {
                                    text: UnavailableLibrary.waiting ? UnavailableLibrary.title
                                                                     : "Good questions start with a detail"
                                    textFormat: Text.PlainText
                                    font.pixelSize: Kit.headline
                                    font.weight: Font.DemiBold
                                    color: AppPalette.text
                                }
                            }
                            KitText {
                                Layout.fillWidth: true
                                // While another Tamrel holds the data folder there is nothing to ask.
                                text: UnavailableLibrary.waiting ? UnavailableLibrary.message
                                                                 : "Try a client name, a phrase from meeting notes, or words you remember from a screenshot."
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: Kit.body
                                color: AppPalette.secondaryText
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                KitText {
                                    objectName: "brain-indexed-count"
                                    Layout.fillWidth: true
                                    text: evidence.countText
                                    textFormat: Text.PlainText
                                    font.pixelSize: Kit.caption
                                    color: AppPalette.text
                                }
                                EvidenceLink {
                                    objectName: "brain-review-library"
                                    text: "Review your library"
                                    onClicked: evidence.reviewLibrary()
                                }
                            }
                        }
                    }

                    Item {
                        objectName: "brain-searching"
                        visible: evidence.state === EvidenceController.Searching
                        Layout.fillWidth: true
                        Layout.preferredHeight: 240

                        Column {
                            anchors.centerIn: parent
                            spacing: Kit.spacingCompact
                            Spinner {
                                anchors.horizontalCenter: parent.horizontalCenter
                                running: evidence.state === EvidenceController.Searching
                                label: "Finding supporting evidence…"
                            }
                            KitText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "Finding supporting evidence…"
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.callout
                                color: AppPalette.secondaryText
                            }
                        }
                    }

                    EmptyLibraryState {
                        id: failedState
                        objectName: "brain-failed"
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: failedState.title
                        visible: evidence.state === EvidenceController.Failed
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(240, implicitHeight)
                        title: "Couldn’t search the indexed text"
                        message: evidence.errorText
                        symbol: "exclamationmark.circle"
                    }

                    EmptyLibraryState {
                        id: noEvidenceState
                        objectName: "brain-no-evidence"
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: noEvidenceState.title
                        visible: evidence.state === EvidenceController.NoEvidence
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(240, implicitHeight)
                        title: "No supporting evidence found"
                        message: "The indexed content does not contain a matching passage. Try another phrase, or check the file’s content coverage in the inspector."
                        symbol: "text.magnifyingglass"
                    }

                    EmptyLibraryState {
                        id: unavailableState
                        objectName: "brain-unavailable"
                        offersRebuild: true
                        rebuildName: "brain-rebuild-index"
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: unavailableState.title
                        visible: evidence.state === EvidenceController.Unavailable
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(240, implicitHeight)
                        title: UnavailableLibrary.title
                        message: UnavailableLibrary.message
                        symbol: UnavailableLibrary.symbol
                    }

                    RowLayout {
                        objectName: "brain-results"
                        visible: evidence.state === EvidenceController.Results
                        Layout.fillWidth: true
                        KitText {
                            objectName: "brain-results-header"
                            Layout.fillWidth: true
                            text: evidence.header
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Kit.headline
                            font.weight: Font.DemiBold
                            color: AppPalette.text
                        }
                        KitText {
                            id: sourceCount
                            objectName: "brain-source-count"
                            Accessible.role: Accessible.AlertMessage
                            text: evidence.sourceCountText
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.caption
                            color: AppPalette.secondaryText
                        }
                    }

                    // A citation that leaves with the keyboard hands it to the one that takes its
                    // place.
                    KeyboardOnRows {
                        repeater: citations
                    }
                    // The passages come and go with every answer: they stand in a column, never
                    // straight in a layout, as Qt 6.4's layouts keep a destroyed row in their
                    // arrangement until their next one, and a resize before it reads the freed
                    // item.
                    Column {
                        id: passages
                        Layout.fillWidth: true
                        visible: citations.count > 0
                        spacing: Kit.spacingWide

                        Repeater {
                            id: citations
                            model: evidence.state === EvidenceController.Results ? evidence.citations : null
                            delegate: EvidenceCard {
                                id: citation
                                width: passages.width
                                onInspectRequested: row => evidence.inspect(row)
                                onMoveKey: key => page.stepPassage(citation.index, key)
                                onTrashReviewOpening: outcome.reviewOpening()
                            }
                        }
                    }
                }
            }

            // What a file action from a citation did, under the citations: the one the keyboard
            // went on to may lie far below where the line would stand among them.
            FileActionOutcomeStrip {
                lineName: "brain-action-outcome"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                watch: outcome
                follower: follower
            }
        }

        // The room of the inspected file's details, kept while passages show, so that the
        // passages keep their places as a click or "Inspect" shows the details.
        FileDetailsColumn {
            objectName: "brain-details-column"
            detailsName: "brain-inspector"
            shown: evidence.inspecting
            visible: evidence.inspecting || evidence.state === EvidenceController.Results
            onRenameReviewOpening: outcome.reviewOpening()
        }
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        id: follower
        flickable: scroller
    }
}
