pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Connections: one focus file and the files linked to it, each with the reason (a project the
// user shares them in, or the same folder).
Item {
    id: page
    objectName: "connections-page"

    readonly property AppModel model: AppContext.model

    ConnectionsController {
        id: connections
        objectName: "connections-controller"
        model: page.model
        // A file action's outcome belongs to the focus it was confirmed under.
        onChoiceQueryChanged: outcome.clear()
    }

    // What a Trash from a linked file's menu did.
    FileActionOutcomeWatch {
        id: outcome
        model: page.model
        followsEveryReview: true
    }

    // The linked file Tab enters on: the one that took the place of the file that left, else the
    // first.
    function keyboardLinkIndex(): int {
        for (let index = 0; index < links.count; ++index) {
            const row = links.itemAt(index);
            if (row && row.path === linksKeyboard.key)
                return index;
        }
        return 0;
    }

    // The window asks when the control that held the keyboard went: a linked file that left (a
    // Trash from its menu) leaves it to the file now in its place, else the one before, else to
    // the focus file's chooser.
    function placeLostFocus(): bool {
        if (!links.keyboardHeld)
            return false;
        links.keyboardHeld = false;
        if (links.count > 0)
            links.moveTo(page.keyboardLinkIndex());
        else if (picker.visible)
            picker.forceActiveFocus(Qt.TabFocusReason);
        return page.Window.activeFocusItem !== null && page.Window.activeFocusItem.activeFocusOnTab;
    }

    Flickable {
        id: scroller
        objectName: "connections-scroller"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: outcomeStrip.top
        contentWidth: width
        contentHeight: column.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Connections"
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            x: Kit.spacingPage
            y: Kit.spacingPage
            width: scroller.width - 2 * Kit.spacingPage
            spacing: Kit.spacingWide

            SectionHeading {
                objectName: "connections-heading"
                Layout.fillWidth: true
                title: "Connections you can explain."
                subtitle: "See shared project membership and folder context. Every link includes its reason."
            }

            EmptyLibraryState {
                objectName: "connections-empty"
                visible: !connections.hasLibrary && !connections.unavailable
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                title: "No connections yet"
                message: "Index a folder, then create spaces to connect files across your library."
                symbol: "point.3.connected.trianglepath.dotted"
            }

            EmptyLibraryState {
                objectName: "connections-unavailable"
                offersRebuild: true
                rebuildName: "connections-rebuild-index"
                visible: connections.unavailable
                Layout.fillWidth: true
                Layout.preferredHeight: 320
                title: UnavailableLibrary.title
                message: UnavailableLibrary.message
                symbol: UnavailableLibrary.symbol
            }

            TextField {
                id: finder
                objectName: "connections-file-search"
                visible: connections.hasLibrary
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                text: connections.choiceQuery
                placeholderText: "Find a focus file by name or path…"
                placeholderTextColor: AppPalette.secondaryText
                color: AppPalette.text
                selectionColor: Kit.alpha(AppPalette.accent, 0.35)
                selectedTextColor: AppPalette.text
                font.pixelSize: Kit.body
                Accessible.name: "Find a focus file by name or path"
                onTextEdited: connections.choiceQuery = finder.text
            }

            RowLayout {
                visible: connections.hasLibrary
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                spacing: Kit.spacingMedium
                KitText {
                    text: "Focus file"
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.body
                    color: AppPalette.text
                }
                KitComboBox {
                    id: picker
                    objectName: "connections-focus-picker"
                    Layout.fillWidth: true
                    model: connections.choiceNames
                    currentIndex: connections.choiceIndex
                    Accessible.name: "Focus file"
                    onActivated: index => {
                        outcome.clear();
                        connections.chooseFocus(index);
                    }
                }
            }

            KitText {
                objectName: "connections-limit-note"
                visible: connections.hasLibrary && connections.limitNote.length > 0
                Layout.fillWidth: true
                text: connections.limitNote
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }

            EmptyLibraryState {
                objectName: "connections-failed"
                visible: connections.hasLibrary && connections.errorText.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(240, implicitHeight)
                title: "Couldn’t work out the connections"
                message: connections.errorText
                symbol: "exclamationmark.circle"
            }

            Surface {
                objectName: "connections-focus-card"
                visible: connections.hasLibrary && connections.hasFocus
                         && connections.errorText.length === 0
                Layout.fillWidth: true
                implicitHeight: focusRow.implicitHeight + 48

                RowLayout {
                    id: focusRow
                    width: parent.width
                    spacing: Kit.spacingLarge

                    SymbolIcon {
                        symbol: "point.3.connected.trianglepath.dotted"
                        size: 48
                        color: AppPalette.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Kit.spacingSmall
                        KitText {
                            objectName: "connections-focus-name"
                            Layout.fillWidth: true
                            text: connections.focusName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Kit.title3
                            font.weight: Font.DemiBold
                            color: AppPalette.text
                        }
                        TextEdit {
                            objectName: "connections-focus-path"
                            Layout.fillWidth: true
                            text: connections.focusPath
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.pixelSize: Kit.caption
                            color: AppPalette.secondaryText
                            selectionColor: Kit.alpha(AppPalette.accent, 0.35)
                            selectedTextColor: AppPalette.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: connections.focusPath
                        }
                    }
                    StatusPill {
                        objectName: "connections-links-pill"
                        title: connections.linksText
                        symbol: "link"
                    }
                }
            }

            KitText {
                objectName: "connections-no-links"
                visible: connections.hasLibrary && connections.hasFocus
                         && connections.errorText.length === 0 && connections.related.count === 0
                Layout.fillWidth: true
                text: "No shared folders or curated spaces found for this file."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.body
                color: AppPalette.secondaryText
            }

            // The linked files are one stop of Tab: the keyboard enters on the file it left, and
            // the arrows, Home and End move between the rows.
            KeyboardOnRows {
                id: linksKeyboard
                repeater: links
            }
            // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
            // layouts keep a destroyed row in their arrangement until their next one.
            Column {
                id: linkColumn
                Layout.fillWidth: true
                visible: links.count > 0
                spacing: Kit.spacingWide

                Repeater {
                    id: links
                    // Whether a linked file holds the keyboard, or held it last before it went.
                    property bool keyboardHeld: false
                    // The row the keyboard goes to takes it first, then becomes the row Tab enters on.
                    signal keyboardMoved(int row)
                    function moveTo(row: int) {
                        if (links.count > 0)
                            links.keyboardMoved(Math.max(0, Math.min(links.count - 1, row)));
                    }
                    model: connections.hasLibrary && connections.hasFocus
                           && connections.errorText.length === 0 ? connections.related : null
                    delegate: RowLayout {
                        id: link
                        required property string path
                        required property string name
                        required property double size
                        required property double modifiedAt
                        required property string symbol
                        required property string reason
                        required property int index
                        objectName: "connections-link"
                        width: linkColumn.width
                        spacing: Kit.spacingLarge
                        function takeKeyboard() {
                            linkRow.forceActiveFocus(Qt.TabFocusReason);
                        }

                        SymbolIcon {
                            Layout.leftMargin: Kit.spacingPage
                            symbol: "arrow.turn.down.right"
                            size: Kit.body
                            color: Kit.tertiary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            CompactFileRow {
                                id: linkRow
                                objectName: "connections-link-row"
                                Layout.fillWidth: true
                                takesFocus: true
                                activeFocusOnTab: linksKeyboard.isTabStop(link.path, link.index)
                                onActiveFocusChanged: {
                                    if (linkRow.activeFocus) {
                                        linksKeyboard.entered(link.path);
                                        links.keyboardHeld = true;
                                    }
                                }
                                Connections {
                                    target: links
                                    function onKeyboardMoved(row: int) {
                                        if (link.index === row)
                                            linkRow.forceActiveFocus(Qt.TabFocusReason);
                                    }
                                }
                                Keys.onUpPressed: links.moveTo(link.index - 1)
                                Keys.onDownPressed: links.moveTo(link.index + 1)
                                Keys.onPressed: event => {
                                    const end = Kit.endIndex(event.key, links.count);
                                    if (end >= 0) {
                                        event.accepted = true;
                                        links.moveTo(end);
                                    }
                                }
                                path: link.path
                                name: link.name
                                size: link.size
                                modifiedAt: link.modifiedAt
                                symbol: link.symbol
                                // Chosen, a linked file is selected and the focus stays: the links
                                // stay as they are under the pointer and the keyboard.
                                handlesSelection: true
                                onSelectRequested: connections.selectLink(link.path)
                            }
                            KitText {
                                objectName: "connections-link-reason"
                                Layout.leftMargin: Kit.spacingPage + Kit.spacingInset
                                text: link.reason
                                textFormat: Text.PlainText
                                font.pixelSize: Kit.caption
                                color: AppPalette.accent
                            }
                        }
                    }
                }
            }

            KitText {
                visible: connections.hasLibrary && connections.hasFocus
                Layout.fillWidth: true
                text: "Links are structural, not inferred semantic relationships. Automatic content relationships are planned."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
        }
    }

    // What a Trash from a linked file's menu did, under the page: the links may run far below
    // the one the keyboard went on to.
    FileActionOutcomeStrip {
        id: outcomeStrip
        lineName: "connections-action-outcome"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: outcomeStrip.implicitHeight
        watch: outcome
        follower: follower
    }

    // Another control of the page took the keyboard: the links no longer hold it. (A menu or a
    // sheet over the page holds it for the linked file.)
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            // Tested for null on its own: joined with && the holder became a value the compiled
            // code read a property of as if it were one, and crashed.
            const holder = page.Window.activeFocusItem;
            if (holder === null || !holder.activeFocusOnTab)
                return;
            if (Kit.holds(page, holder) && holder.objectName !== "connections-link-row")
                links.keyboardHeld = false;
        }
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        id: follower
        flickable: scroller
    }
}
