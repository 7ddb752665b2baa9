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
        id: controller
        objectName: "cleanup-controller"
        model: page.model
        cleanup: AppContext.cleanup
    }

    Component.onCompleted: controller.load()

    // Shown from elsewhere (a card on Home, a command), the page gives the keyboard to its first
    // candidate once the workspace lists them; with none, to its first control.
    function arrivalList(): Item {
        return candidateList.firstRowTarget();
    }
    function arrivalSettled(): bool {
        return !controller.scanning || controller.hasReport;
    }
    signal arrivalChanged()
    Connections {
        target: controller
        function onActivityChanged() { page.arrivalChanged(); }
        function onSummaryChanged() { page.arrivalChanged(); }
        function onListChanged() { page.arrivalChanged(); }
    }
    Connections {
        target: controller.candidates
        function onRowsInserted() { page.arrivalChanged(); }
        function onModelReset() { page.arrivalChanged(); }
    }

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

            CleanupHeader {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupStorageCard {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupScanProgress {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupScanSummary {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupCategoryGrid {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupMessages {
                Layout.fillWidth: true
                cleanup: controller
                saidElsewhere: candidateList.refusalAtBox
            }
            CleanupEmptyState {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupCandidateList {
                id: candidateList
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupHistory {
                Layout.fillWidth: true
                cleanup: controller
            }
            CleanupReminder {
                Layout.fillWidth: true
                cleanup: controller
            }
        }
    }

    ActionReviewSheet {
        id: reviewSheet
        review: controller.review
    }

    // After a cleanup run the keyboard goes on in the list, from the item after those moved (or
    // the nearest before it that shows with the outcome), and the run's outcome above it comes
    // into view with it once the page is laid out anew.
    Connections {
        target: controller
        function onTrashFinished(row: int) {
            const room = scroller.height - 2 * follower.room;
            reviewSheet.returnFocus = candidateList.focusTarget(
                        candidateList.rowShownWithOutcome(row, room));
            page.outcomeToReveal = true;
        }
    }
    property bool outcomeToReveal: false
    Connections {
        target: page.outcomeToReveal ? page.Window.window : null
        function onAfterAnimating() {
            page.outcomeToReveal = false;
            follower.reveal(candidateList.outcomeLine);
            follower.reveal(page.Window.activeFocusItem);
        }
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        id: follower
        flickable: scroller
    }
}
