pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The timeline: every file of the library, newest first by the chosen timestamp, each with its
// date beside a rail, a page of 200 at a time.
Item {
    id: page
    objectName: "timeline-page"

    readonly property AppModel model: AppContext.model

    TimelineController {
        id: timeline
        objectName: "timeline-controller"
        model: page.model
        // A file action's outcome belongs to the order it was confirmed in.
        onEventChanged: outcome.clear()
    }

    // Shown from elsewhere (a command), the page gives the keyboard to its files once they are
    // listed; with none, to its first control.
    function arrivalList(): Item {
        return list.visible && list.count > 0 ? list : null;
    }
    function arrivalSettled(): bool {
        return timeline.state !== TimelineController.Loading;
    }
    signal arrivalChanged()
    Connections {
        target: timeline
        function onStateChanged() { page.arrivalChanged(); }
    }
    Connections {
        target: list
        function onCountChanged() { page.arrivalChanged(); }
    }

    // What a Trash from a file's menu did.
    FileActionOutcomeWatch {
        id: outcome
        model: page.model
        followsEveryReview: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kit.spacingLarge + Kit.spacingHairline

        SectionHeading {
            objectName: "timeline-heading"
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingPage
            Layout.rightMargin: Kit.spacingPage
            Layout.topMargin: Kit.spacingPage
            title: "The thread of your work."
            subtitle: "Separate filesystem timestamps from events observed by Tamrel. An indexed date is never presented as an opened date."
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingPage
            Layout.rightMargin: Kit.spacingPage
            spacing: Kit.spacingMedium

            // A segmented picker: one of three, like radio buttons; the arrow keys move between
            // the events.
            Rectangle {
                objectName: "timeline-event-picker"
                Accessible.name: "Event source"
                Accessible.role: Accessible.PageTabList
                Layout.preferredWidth: 330
                implicitHeight: 28
                radius: Kit.radiusControl
                color: AppPalette.surface
                border.color: AppPalette.border

                Row {
                    anchors.fill: parent
                    anchors.margins: Kit.spacingHairline
                    Repeater {
                        id: segments
                        model: timeline.eventNames
                        delegate: Item {
                            id: segment
                            required property string modelData
                            required property int index
                            readonly property bool current: timeline.event === segment.index
                            signal clicked
                            objectName: "timeline-event-" + segment.modelData.toLowerCase()
                            width: parent.width / 3
                            height: parent.height
                            activeFocusOnTab: true
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: segment.modelData
                            Accessible.checkable: true
                            Accessible.checked: segment.current
                            Accessible.focusable: true
                            Accessible.onPressAction: segment.clicked()
                            Keys.onSpacePressed: segment.clicked()
                            Keys.onReturnPressed: segment.clicked()
                            Keys.onEnterPressed: segment.clicked()
                            Keys.onLeftPressed: segment.step(-1)
                            Keys.onRightPressed: segment.step(1)
                            function step(delta: int) {
                                const next = segments.itemAt(segment.index + delta) as Item;
                                if (!next)
                                    return;
                                next.forceActiveFocus(Qt.TabFocusReason);
                                timeline.event = segment.index + delta;
                            }
                            onClicked: timeline.event = segment.index

                            Rectangle {
                                objectName: "timeline-event-tint-" + segment.modelData.toLowerCase()
                                anchors.fill: parent
                                radius: Kit.radiusItem
                                color: segment.current ? Kit.alpha(AppPalette.accent, 0.16) : "transparent"
                            }
                            // The chosen event shows by its tint and weight: the accent on its own
                            // tint would not read in the light schemes.
                            KitText {
                                objectName: "timeline-event-label-" + segment.modelData.toLowerCase()
                                anchors.centerIn: parent
                                text: segment.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.callout
                                font.weight: segment.current ? Font.DemiBold : Font.Normal
                                color: AppPalette.text
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: segment.clicked()
                            }
                            FocusRing {
                                shown: segment.activeFocus
                                cornerRadius: Kit.radiusItem
                            }
                        }
                    }
                }
            }

            // Above the files, in every state of the list: the last file may have gone.
            FileActionOutcomeText {
                objectName: "timeline-action-outcome"
                Layout.fillWidth: true
                Layout.leftMargin: Kit.spacingMedium
                elide: Text.ElideRight
                watch: outcome
            }
            Item {
                visible: outcome.text.length === 0
                Layout.fillWidth: true
            }

            KitText {
                objectName: "timeline-source-note"
                text: timeline.sourceNote
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
        }

        EmptyLibraryState {
            objectName: "timeline-empty"
            visible: timeline.state === TimelineController.NoLibrary
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "A timeline starts with a folder"
            message: "Connect a folder to explore its creation, modification, and indexing timestamps."
            symbol: "clock"
        }

        EmptyLibraryState {
            objectName: "timeline-unavailable"
            offersRebuild: true
            rebuildName: "timeline-rebuild-index"
            visible: timeline.state === TimelineController.Unavailable
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: UnavailableLibrary.title
            message: UnavailableLibrary.message
            symbol: UnavailableLibrary.symbol
        }

        EmptyLibraryState {
            objectName: "timeline-failed"
            visible: timeline.state === TimelineController.Failed
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "Couldn’t put the timeline in order"
            message: timeline.errorText
            symbol: "exclamationmark.circle"
        }

        Item {
            objectName: "timeline-loading"
            visible: timeline.state === TimelineController.Loading
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                spacing: Kit.spacingCompact
                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.parent.visible
                    label: "Loading timeline…"
                }
                KitText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Loading timeline…"
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    color: AppPalette.secondaryText
                }
            }
        }

        ListView {
            id: list
            objectName: "timeline-list"
            visible: timeline.state === TimelineController.Listing
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Kit.spacingRoomy
            Layout.rightMargin: Kit.spacingRoomy
            clip: true
            // The list clips its rows: room above the first and below the last (and beside each,
            // below) keeps the ring of the row the keyboard is on whole.
            topMargin: Kit.focusRingOutset
            bottomMargin: Kit.focusRingOutset
            // and, as the keyboard moves the current row, the view keeps that room around it at once.
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 0
            preferredHighlightBegin: Kit.focusRingOutset
            preferredHighlightEnd: list.height - Kit.focusRingOutset
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: timeline.rows
            currentIndex: -1
            ScrollBar.vertical: KitScrollBar { label: "Timeline" }
            Accessible.role: Accessible.List
            Accessible.name: "Timeline"
            KeyboardOnRows {
                view: list
            }

            FileListKeys {
                id: keys
                view: list
                pageStep: Math.floor(list.height / (list.currentItem ? list.currentItem.height : 48))
            }
            Keys.onPressed: event => keys.press(event)

            // Inset by the ring's room, which the list would cut at its sides.
            delegate: TimelineRow {
                required property int index
                x: Kit.focusRingOutset
                width: ListView.view.width - 2 * Kit.focusRingOutset
                focused: ListView.isCurrentItem && list.activeFocus
                onClicked: keys.clicked(index)
            }
        }

        PagingFooter {
            objectName: "timeline-footer"
            visible: timeline.state === TimelineController.Listing
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingPage
            Layout.rightMargin: Kit.spacingPage
            Layout.bottomMargin: Kit.spacingRoomy
            page: timeline.page
            identifier: "timeline-load-more"
        }
    }
}
