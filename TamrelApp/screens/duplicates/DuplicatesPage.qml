pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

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
    }

    Flickable {
        id: scroller
        objectName: "duplicates-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Kit.spacingPage
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Duplicates"
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            x: Kit.spacingPage
            y: Kit.spacingPage
            width: scroller.width - 2 * Kit.spacingPage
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
                    Accessible.checkable: true
                    Accessible.checked: page.exact
                    onClicked: duplicates.comparison = "exact"
                }
                BorderedButton {
                    objectName: "duplicate-comparison-similar"
                    Layout.fillWidth: true
                    text: "Similar photos"
                    prominent: !page.exact
                    accessibleRole: Accessible.PageTab
                    Accessible.checkable: true
                    Accessible.checked: !page.exact
                    onClicked: duplicates.comparison = "similar"
                }
            }

            // Exact copies.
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
                        objectName: "duplicates-find"
                        text: duplicates.isFinding ? "Checking…" : "Find copies"
                        enabled: !duplicates.isFinding && duplicates.hasFiles
                        onClicked: duplicates.findCopies()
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
                    objectName: "duplicates-empty"
                    visible: duplicates.groupCount === 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 260
                    title: "One copy might be enough"
                    message: "Find extra copies in your connected folders, then choose the ones you no longer need."
                    symbol: "square.on.square"
                }

                Repeater {
                    model: duplicates.groups

                    ExactCopyGroup {
                        Layout.fillWidth: true
                        controller: duplicates
                    }
                }

                PagingFooter {
                    visible: duplicates.groupCount > 0
                    Layout.fillWidth: true
                    page: duplicates.exactPage
                    identifier: "duplicates-load-more"
                }
            }

            SimilarPhotosSection {
                visible: !page.exact
                Layout.fillWidth: true
                controller: duplicates
            }
        }
    }
}
