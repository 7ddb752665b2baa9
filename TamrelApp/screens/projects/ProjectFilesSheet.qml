pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Adds library files to a project: search by name or folder, tick files across several
// searches, then add them all at once. Files the project links already are not offered.
Sheet {
    id: sheet
    objectName: "project-files-sheet"

    required property ProjectsController projects
    readonly property ProjectFilePicker picker: sheet.projects.sheets.picker

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 640
    padding: Kit.spacingWide + Kit.spacingHairline
    closePolicy: Popup.NoAutoClose
    initialFocus: search
    visible: sheet.picker !== null
    // The dialog is named by its heading.
    title: sheet.picker ? sheet.picker.heading : ""

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        width: sheet.availableWidth
        spacing: Kit.spacingInset

        KitText {
            objectName: "project-files-heading"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Layout.fillWidth: true
            text: sheet.picker ? sheet.picker.heading : ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
        }
        KitText {
            Layout.fillWidth: true
            text: "Choose from your connected library. Already-linked files are hidden; originals stay in place."
            wrapMode: Text.Wrap
            font.pixelSize: Kit.callout
            secondary: true
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: searchRow.implicitHeight + 22
            radius: Kit.radiusTile
            color: Kit.alpha(Kit.quaternary, 0.4)
            border.width: search.activeFocus ? 2 : 0
            border.color: Kit.focusRing

            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.margins: Kit.spacingAmple
                spacing: Kit.spacingCompact
                SymbolIcon {
                    symbol: "magnifyingglass"
                    color: AppPalette.secondaryText
                }
                TextField {
                    id: search
                    objectName: "project-file-search"
                    Accessible.name: "Search a file name or folder…"
                    Layout.fillWidth: true
                    placeholderText: "Search a file name or folder…"
                    text: sheet.picker ? sheet.picker.query : ""
                    color: AppPalette.text
                    placeholderTextColor: AppPalette.secondaryText
                    background: null
                    padding: 0
                    onTextEdited: {
                        if (sheet.picker)
                            sheet.picker.query = search.text;
                    }
                }
            }
        }

        // While the first search runs.
        ColumnLayout {
            objectName: "project-files-finding"
            visible: sheet.picker !== null && sheet.picker.state === ProjectFilePicker.Finding
            Layout.fillWidth: true
            Layout.preferredHeight: 280
            Item { Layout.fillHeight: true }
            Spinner {
                Layout.alignment: Qt.AlignHCenter
            }
            KitText {
                Layout.alignment: Qt.AlignHCenter
                text: "Finding files…"
                secondary: true
            }
            Item { Layout.fillHeight: true }
        }

        ListView {
            id: list
            objectName: "project-file-list"
            visible: sheet.picker !== null && sheet.picker.state === ProjectFilePicker.Listing
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            clip: true
            model: sheet.picker ? sheet.picker.rows : null
            activeFocusOnTab: false
            ScrollBar.vertical: KitScrollBar { label: "Files" }
            Accessible.role: Accessible.List
            Accessible.name: "Files"

            // The files are one stop of Tab: the keyboard enters on the row it left, and the
            // arrows, Home and End move between the rows' ticks.
            property int keyboardRow: 0
            // The row the keyboard goes to takes it first, then becomes the row Tab enters on.
            signal keyboardMoved(int row)
            function moveTo(row: int) {
                if (list.count === 0)
                    return;
                const target = Math.max(0, Math.min(list.count - 1, row));
                list.positionViewAtIndex(target, ListView.Contain);
                list.keyboardMoved(target);
            }
            onCountChanged: list.keyboardRow = Math.min(list.keyboardRow, Math.max(0, list.count - 1))

            delegate: RowLayout {
                id: fileRow
                required property int index
                required property string path
                required property string name
                required property string sizeText
                required property string symbol
                required property double modifiedAt
                required property double byteCount
                required property bool chosen

                width: list.width - 12
                spacing: Kit.spacingRegular
                height: Math.max(implicitHeight + 10, 36)

                CheckBox {
                    id: tick
                    objectName: "project-file-check"
                    Accessible.name: "Select " + fileRow.name
                    checked: fileRow.chosen
                    activeFocusOnTab: fileRow.index === list.keyboardRow
                    onActiveFocusChanged: {
                        if (tick.activeFocus)
                            list.keyboardRow = fileRow.index;
                    }
                    Connections {
                        target: list
                        function onKeyboardMoved(row: int) {
                            if (fileRow.index === row)
                                tick.forceActiveFocus(Qt.TabFocusReason);
                        }
                    }
                    Keys.onUpPressed: list.moveTo(fileRow.index - 1)
                    Keys.onDownPressed: list.moveTo(fileRow.index + 1)
                    Keys.onPressed: event => {
                        let target = Kit.endIndex(event.key, list.count);
                        if (target < 0)
                            target = Kit.pageIndex(event.key, fileRow.index, list.count,
                                                   Math.floor(list.height / fileRow.height));
                        if (target >= 0) {
                            event.accepted = true;
                            list.moveTo(target);
                        }
                    }
                    onToggled: {
                        if (sheet.picker)
                            sheet.picker.setChosen(fileRow.index, tick.checked);
                    }
                    FocusRing {
                        shown: tick.visualFocus
                    }
                }
                FileThumbnail {
                    path: fileRow.path
                    modifiedAt: fileRow.modifiedAt
                    byteCount: fileRow.byteCount
                    symbol: fileRow.symbol
                    size: 26
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingTight
                    KitText {
                        Layout.fillWidth: true
                        text: fileRow.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                    }
                    KitText {
                        Layout.fillWidth: true
                        text: fileRow.path
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.pixelSize: Kit.caption2
                        secondary: true
                    }
                }
                KitText {
                    text: fileRow.sizeText
                    font.pixelSize: Kit.caption
                    secondary: true
                }
            }
        }

        RowLayout {
            visible: list.visible
            Layout.fillWidth: true
            KitText {
                objectName: "project-files-paging"
                text: sheet.picker ? sheet.picker.pagingText : ""
                font.pixelSize: Kit.caption
                secondary: true
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "project-select-shown"
                text: "Select shown"
                font.pixelSize: Kit.caption
                onClicked: sheet.picker.selectShown()
            }
            BorderedButton {
                objectName: "project-show-more"
                visible: sheet.picker !== null && sheet.picker.hasMore
                text: "Show 100 more"
                font.pixelSize: Kit.caption
                onClicked: sheet.picker.showMore()
            }
        }

        EmptyLibraryState {
            objectName: "project-files-empty"
            visible: sheet.picker !== null && sheet.picker.state === ProjectFilePicker.Empty
            Layout.fillWidth: true
            Layout.preferredHeight: 280
            symbol: "doc.badge.plus"
            title: sheet.picker ? sheet.picker.emptyTitle : ""
            message: sheet.picker ? sheet.picker.emptyMessage : ""
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppPalette.border
        }

        RowLayout {
            Layout.fillWidth: true
            BorderedButton {
                objectName: "project-files-cancel"
                text: "Cancel"
                onClicked: sheet.projects.closeSheet()
            }
            KitText {
                objectName: "project-files-selected"
                text: sheet.picker ? sheet.picker.selectedText : ""
                font.pixelSize: Kit.caption
                secondary: true
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "project-confirm-add-files"
                text: sheet.picker ? sheet.picker.addText : ""
                prominent: true
                enabled: sheet.picker !== null && sheet.picker.selectedCount > 0
                onClicked: {
                    if (sheet.picker.add())
                        sheet.projects.closeSheet();
                }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.projects.closeSheet()
    }
}
