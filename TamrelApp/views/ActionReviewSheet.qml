pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The sheet in which a proposed plan (file actions or a cleanup) is checked before anything on
// disk changes.
Sheet {
    id: sheet
    objectName: "action-review-sheet"

    required property ReviewSheetState review

    title: sheet.review.heading
    description: sheet.review.title
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    // Never larger than the window, so that the buttons stay in view at any size or scale.
    width: Math.min(620, sheet.roomWidth)
    padding: Kit.spacingPage
    readonly property real roomWidth: Overlay.overlay ? Overlay.overlay.width - 2 * Kit.spacingLarge : 620
    readonly property real roomHeight: Overlay.overlay ? Overlay.overlay.height - 2 * Kit.spacingLarge : 600
    // Escape cancels, except while a confirmation runs: that cannot be taken back.
    closePolicy: sheet.review.confirming ? Popup.NoAutoClose : Popup.CloseOnEscape

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    Overlay.modal: Rectangle {
        color: Kit.scrim
    }

    onClosed: {
        sheet.review.dismissed();
        sheet.watchingFocus = true;
        lostFocusCheck.restart();
    }

    // A confirmed plan may take away the control the sheet was opened from (a group whose copies
    // went to the Trash, a row that was renamed): the keyboard focus would then fall out of the
    // page. The controls around it in the keyboard's order within its list are kept as the sheet
    // opens, and the focus goes to the nearest one that is still there, else into the list.
    property var focusNeighbours: []
    property Item focusList: null
    property bool watchingFocus: false

    function isAttached(item: Item): bool {
        const root = sheet.parent ? sheet.parent.Window.contentItem : null;
        let ancestor = item;
        while (ancestor && ancestor !== root)
            ancestor = ancestor.parent;
        return root !== null && ancestor === root;
    }
    function within(item: Item, ancestor: Item): bool {
        let above = item;
        while (above && above !== ancestor)
            above = above.parent;
        return above === ancestor;
    }
    function takesFocus(item: Item): bool {
        return item !== null && item.activeFocusOnTab && item.visible && item.enabled
                && sheet.isAttached(item);
    }

    onAboutToShow: {
        sheet.watchingFocus = false;
        const active = sheet.parent ? sheet.parent.Window.activeFocusItem : null;
        const focused = active && active.activeFocusOnTab ? active : sheet.lastFocus;
        let list = focused ? focused.parent : null;
        while (list && !("flickableDirection" in list))
            list = list.parent;
        sheet.focusList = list;
        const neighbours = [];
        if (focused && list) {
            neighbours.push(focused);
            for (const forward of [true, false]) {
                let next = focused;
                for (let step = 0; step < 12; ++step) {
                    next = next.nextItemInFocusChain(forward);
                    if (!next || next === focused || !sheet.within(next, list))
                        break;
                    neighbours.push(next);
                }
            }
        }
        sheet.focusNeighbours = neighbours;
    }

    Connections {
        target: sheet.watchingFocus && sheet.parent ? sheet.parent.Window.window : null
        function onActiveFocusItemChanged() {
            // A window in the back holds no focus, and gives it back as it comes forward (Quick
            // Search opened a file): nothing was lost.
            if (!sheet.parent.Window.active)
                return;
            const focused = sheet.parent.Window.activeFocusItem;
            if (focused && focused.activeFocusOnTab) {
                // The user (or the page) placed it: nothing to mend any more.
                if (!sheet.focusNeighbours.includes(focused))
                    sheet.watchingFocus = false;
                return;
            }
            lostFocusCheck.restart();
        }
    }

    // The check runs once the events of the change that moved the focus are done.
    Timer {
        id: lostFocusCheck
        interval: 0
        onTriggered: sheet.placeLostFocus()
    }

    function placeLostFocus() {
        const focused = sheet.parent ? sheet.parent.Window.activeFocusItem : null;
        if (!sheet.watchingFocus || sheet.visible || (sheet.parent && !sheet.parent.Window.active)
                || (focused && focused.activeFocusOnTab))
            return;
        sheet.watchingFocus = false;
        for (const neighbour of sheet.focusNeighbours) {
            if (sheet.takesFocus(neighbour)) {
                neighbour.forceActiveFocus(Qt.TabFocusReason);
                return;
            }
        }
        const list = sheet.focusList;
        if (!list || !sheet.isAttached(list) || !list.visible)
            return;
        const first = list.nextItemInFocusChain(true);
        if (first && sheet.within(first, list) && sheet.takesFocus(first))
            first.forceActiveFocus(Qt.TabFocusReason);
        else
            list.forceActiveFocus(Qt.TabFocusReason);
    }

    Connections {
        target: sheet.review
        function onPresentedChanged() {
            if (sheet.review.presented)
                sheet.open();
            else
                sheet.close();
        }
    }

    Component.onCompleted: {
        if (sheet.review.presented)
            sheet.open();
    }

    // A fresh review (scroll position and all) for every plan: the content is keyed by its id.
    Column {
        id: holder
        width: sheet.availableWidth

        Repeater {
            objectName: "action-review-content"
            model: sheet.review.planId !== "" ? [sheet.review.planId] : []

            delegate: ColumnLayout {
                width: holder.width
                spacing: Kit.spacingLarge

                // The texts above the list and the buttons below it keep their size; the list
                // takes what the window leaves and scrolls the rest.
                ColumnLayout {
                    id: intro
                    Layout.fillWidth: true
                    spacing: Kit.spacingLarge

                    RowLayout {
                        spacing: Kit.spacingCompact
                        SymbolIcon {
                            objectName: "review-heading-symbol"
                            symbol: "checkmark.shield"
                            size: Kit.title2
                            color: AppPalette.accent
                        }
                        TitleText {
                            objectName: "review-heading"
                            text: sheet.review.heading
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.title2
                            font.weight: Font.DemiBold
                            color: AppPalette.text
                        }
                    }

                    KitText {
                        objectName: "review-plan-title"
                        Layout.fillWidth: true
                        text: sheet.review.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.subtitle
                        font.weight: Font.DemiBold
                        color: AppPalette.text
                    }

                    KitText {
                        objectName: "review-explanation"
                        Layout.fillWidth: true
                        text: sheet.review.explanation
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.body
                        color: AppPalette.secondaryText
                    }

                    KitText {
                        objectName: "review-warnings"
                        Layout.fillWidth: true
                        visible: sheet.review.warnings !== ""
                        text: sheet.review.warnings
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: Kit.callout
                        color: AppPalette.secondaryText
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: sheet.review.vaultOriginalReview
                        spacing: Kit.spacingSmall
                        SymbolIcon {
                            objectName: "review-vault-note-symbol"
                            Layout.alignment: Qt.AlignTop
                            symbol: "info.circle"
                            size: Kit.callout
                            color: AppPalette.secondaryText
                        }
                        KitText {
                            objectName: "review-vault-note"
                            Layout.fillWidth: true
                            text: sheet.review.vaultNote
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Kit.callout
                            color: AppPalette.secondaryText
                        }
                    }

                    KitText {
                        objectName: "review-count"
                        text: sheet.review.countText
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                        color: AppPalette.text
                    }
                }

                ListView {
                    id: rows
                    objectName: "review-rows"
                    Layout.fillWidth: true
                    // The height left once the texts and buttons have theirs, yet room for a row or two.
                    readonly property real room: sheet.roomHeight - sheet.topPadding - sheet.bottomPadding
                                                 - intro.implicitHeight - note.implicitHeight
                                                 - actions.implicitHeight - 3 * Kit.spacingLarge
                    // The list clips its files: room above the first and below the last keeps the
                    // ring of the file the keyboard is on whole.
                    readonly property real ringRoom: Kit.focusRingOutset
                    readonly property real fullHeight: rows.contentHeight + 2 * rows.ringRoom
                    Layout.preferredHeight: Math.max(Math.min(rows.fullHeight, rows.room, 300),
                                                     Math.min(rows.fullHeight, 48))
                    topMargin: rows.ringRoom
                    bottomMargin: rows.ringRoom
                    clip: true
                    spacing: Kit.spacingForm
                    model: sheet.review.rows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: KitScrollBar {
                        label: qsTr("Files to change")
                        policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    // The files are read and scrolled by keyboard too: Tab reaches the list, the
                    // arrows move from file to file, Home, End and the page keys go further.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    currentIndex: -1
                    highlightMoveDuration: 0
                    Accessible.role: Accessible.List
                    Accessible.name: qsTr("Files to change")
                    onActiveFocusChanged: {
                        if (rows.activeFocus && rows.currentIndex < 0 && rows.count > 0)
                            rows.currentIndex = 0;
                    }
                    Keys.onPressed: event => {
                        let target = Kit.endIndex(event.key, rows.count);
                        if (target < 0 && rows.currentItem)
                            target = Kit.pageIndex(event.key, rows.currentIndex, rows.count,
                                                   Math.floor(rows.height / (rows.currentItem.height + rows.spacing)));
                        if (target < 0)
                            return;
                        event.accepted = true;
                        rows.currentIndex = target;
                        rows.positionViewAtIndex(target, ListView.Contain);
                    }

                    // The file the keyboard is on is marked, tinted within its ring.
                    delegate: Item {
                        id: row
                        required property int index
                        required property int kind
                        required property string label
                        required property string path
                        required property string destination
                        required property string symbol
                        readonly property bool keyboardOn: row.ListView.isCurrentItem && rows.activeFocus

                        objectName: "review-row-" + row.index
                        x: rows.ringRoom
                        width: ListView.view.width - 12 - rows.ringRoom
                        implicitHeight: rowContent.implicitHeight + 2 * Kit.spacingTight
                        height: row.implicitHeight

                        Rectangle {
                            objectName: "review-row-mark"
                            anchors.fill: parent
                            visible: row.keyboardOn
                            radius: Kit.radiusControl
                            color: Kit.alpha(AppPalette.accent, 0.1)
                        }
                        FocusRing {
                            shown: row.keyboardOn
                            cornerRadius: Kit.radiusControl
                        }

                        ColumnLayout {
                            id: rowContent
                            x: Kit.spacingSmall
                            y: Kit.spacingTight
                            width: row.width - 2 * Kit.spacingSmall
                            spacing: row.kind === ReviewRowsModel.Keep ? Kit.spacingNarrow : Kit.spacingSmall

                            // The row's element for a screen reader: what happens, to which file, and
                            // where it goes; it takes the reader's focus as the keyboard reaches it.
                            RowLayout {
                                id: rowHeading
                                spacing: Kit.spacingSmall
                                Accessible.role: Accessible.ListItem
                                Accessible.name: row.label + ", " + row.path
                                                 + (row.destination !== "" ? ", \u2192 " + row.destination : "")
                                readonly property bool accessibleFocused: row.keyboardOn
                                onAccessibleFocusedChanged: {
                                    if (rowHeading.accessibleFocused)
                                        KitAccessibility.announceCurrent(rowHeading);
                                }
                                SymbolIcon {
                                    objectName: "review-row-symbol"
                                    symbol: row.symbol
                                    size: Kit.callout
                                    color: row.kind === ReviewRowsModel.Keep ? AppPalette.accent : AppPalette.text
                                }
                                KitText {
                                    objectName: "review-row-label"
                                    text: row.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: Kit.callout
                                    font.weight: row.kind === ReviewRowsModel.Keep ? Font.Normal : Font.Medium
                                    color: row.kind === ReviewRowsModel.Keep ? AppPalette.accent : AppPalette.text
                                }
                            }

                            TextEdit {
                                objectName: "review-row-path"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: row.path
                                Layout.fillWidth: true
                                text: row.path
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                font.family: "monospace"
                                font.pixelSize: Kit.footnote
                                color: AppPalette.text
                                selectionColor: AppPalette.accent
                                selectedTextColor: AppPalette.onAccent
                            }

                            TextEdit {
                                objectName: "review-row-destination"
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "\u2192 " + row.destination
                                Layout.fillWidth: true
                                visible: row.destination !== ""
                                text: "\u2192 " + row.destination
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                font.family: "monospace"
                                font.pixelSize: Kit.footnote
                                color: AppPalette.secondaryText
                                selectionColor: AppPalette.accent
                                selectedTextColor: AppPalette.onAccent
                            }

                            Rectangle {
                                visible: row.kind !== ReviewRowsModel.Keep
                                Layout.fillWidth: true
                                Layout.topMargin: Kit.spacingSmall
                                implicitHeight: 1
                                color: AppPalette.border
                            }
                        }
                    }
                }

                KitText {
                    id: note
                    objectName: "review-note"
                    Layout.fillWidth: true
                    text: sheet.review.note
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.footnote
                    color: AppPalette.secondaryText
                }

                RowLayout {
                    id: actions
                    Layout.fillWidth: true

                    Button {
                        id: cancelButton
                        objectName: "cancel-file-action"
                        Accessible.name: "Cancel"
                        Accessible.onPressAction: cancelButton.clicked()
                        text: "Cancel"
                        enabled: !sheet.review.confirming
                        Keys.onReturnPressed: cancelButton.clicked()
                        Keys.onEnterPressed: cancelButton.clicked()
                        onClicked: sheet.review.cancel()

                        FocusRing {
                            shown: cancelButton.visualFocus
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                    }

                    Spinner {
                        objectName: "review-progress"
                        label: "Confirming"
                        visible: sheet.review.confirming
                        running: sheet.review.confirming
                        implicitWidth: 24
                        implicitHeight: 24
                    }

                    // Never the default button: Return confirms a plan only on this button, once
                    // the user has moved the keyboard focus to it.
                    Button {
                        id: confirmButton
                        objectName: sheet.review.confirmName
                        Accessible.name: sheet.review.confirmLabel
                        Accessible.onPressAction: {
                            if (confirmButton.enabled)
                                confirmButton.clicked();
                        }
                        text: sheet.review.confirmLabel
                        // It keeps the keyboard while the plan runs (a second press is ignored),
                        // which then goes on from here in one step.
                        enabled: !sheet.review.confirming || confirmButton.activeFocus
                        highlighted: true
                        Keys.onReturnPressed: confirmButton.clicked()
                        Keys.onEnterPressed: confirmButton.clicked()
                        onClicked: sheet.review.confirm()
                        contentItem: Text {
                            text: confirmButton.text
                            textFormat: Text.PlainText
                            font: confirmButton.font
                            color: confirmButton.palette.brightText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }

                        // A highlighted button's own focus border vanishes into its fill.
                        FocusRing {
                            shown: confirmButton.visualFocus
                        }
                    }
                }
            }
        }
    }
}
