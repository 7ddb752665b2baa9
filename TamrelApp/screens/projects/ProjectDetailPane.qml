pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One project: its name, its commands and the linked files the library holds, in library
// order. Removing a link leaves the file itself alone.
ColumnLayout {
    id: pane
    objectName: "project-detail"

    required property ProjectsController projects
    readonly property ProjectDetail detail: pane.projects.detail

    spacing: Kit.spacingBlock

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        Layout.topMargin: Kit.spacingLarge
        spacing: Kit.spacingBlock

        // One line, cut short: a name of any length leaves the project's actions in view. The
        // whole name is in the tooltip and in what a screen reader says.
        KitText {
            id: nameLine
            objectName: "project-detail-name"
            Layout.fillWidth: true
            text: pane.projects.shownName
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: pane.projects.shownName

            HoverHandler {
                id: nameHover
            }
            PlainToolTip {
                objectName: "project-detail-name-tip"
                visible: nameHover.hovered && nameLine.truncated
                text: pane.projects.shownName
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingRegular
            BorderedButton {
                objectName: "project-add-files"
                text: "Add files"
                prominent: true
                onClicked: pane.projects.addFilesToShown()
            }
            BorderedButton {
                objectName: "project-rename"
                text: "Rename"
                onClicked: pane.projects.renameShown()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "project-delete"
                text: "Delete"
                contentItem: KitText {
                    text: "Delete"
                    color: Kit.red
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: pane.projects.deleteShown()
            }
        }
        KitText {
            Layout.fillWidth: true
            text: "These are links to your files. Removing a link or deleting this project keeps the originals safe."
            wrapMode: Text.Wrap
            font.pixelSize: Kit.caption
            secondary: true
        }
    }

    // The first search for the linked files.
    ColumnLayout {
        objectName: "project-detail-finding"
        visible: pane.detail.state === ProjectDetail.Finding
        Layout.fillWidth: true
        Layout.fillHeight: true
        Item { Layout.fillHeight: true }
        Spinner {
            Layout.alignment: Qt.AlignHCenter
            label: "Finding linked files…"
        }
        KitText {
            Layout.alignment: Qt.AlignHCenter
            text: "Finding linked files…"
            secondary: true
        }
        Item { Layout.fillHeight: true }
    }

    ColumnLayout {
        objectName: "project-detail-empty"
        visible: pane.detail.state === ProjectDetail.NoLinks
                 || pane.detail.state === ProjectDetail.Unavailable
                 || pane.detail.state === ProjectDetail.LibraryUnavailable
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: Kit.spacingBlock
        Item { Layout.fillHeight: true }
        EmptyLibraryState {
            Layout.fillWidth: true
            id: detailEmpty
            readonly property bool libraryUnavailable: pane.detail.state === ProjectDetail.LibraryUnavailable
            symbol: detailEmpty.libraryUnavailable ? UnavailableLibrary.symbol : "link"
            title: detailEmpty.libraryUnavailable ? UnavailableLibrary.title : pane.detail.emptyTitle
            message: detailEmpty.libraryUnavailable ? UnavailableLibrary.message : pane.detail.emptyMessage
            offersRebuild: detailEmpty.libraryUnavailable
            rebuildName: "project-rebuild-index"
        }
        BorderedButton {
            objectName: "project-choose-files"
            visible: pane.detail.state !== ProjectDetail.LibraryUnavailable
            Layout.alignment: Qt.AlignHCenter
            text: "Choose files from library"
            prominent: true
            onClicked: pane.projects.addFilesToShown()
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: Kit.spacingWide }
    }

    KitText {
        objectName: "project-missing-note"
        visible: pane.detail.state === ProjectDetail.Listing && text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        text: pane.detail.missingNote
        wrapMode: Text.Wrap
        font.pixelSize: Kit.caption
        secondary: true
    }

    ListView {
        id: fileList
        objectName: "project-files"
        visible: pane.detail.state === ProjectDetail.Listing
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: pane.detail.files
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: "Linked files"
        ScrollBar.vertical: KitScrollBar { label: "Linked files" }

        delegate: RowLayout {
            id: linkRow
            required property int index
            required property string path
            required property string name
            required property string symbol
            required property double modifiedAt
            required property double byteCount

            width: fileList.width - Kit.spacingLarge * 2
            x: Kit.spacingLarge
            spacing: Kit.spacingCompact

            CompactFileRow {
                Layout.fillWidth: true
                path: linkRow.path
                name: linkRow.name
                size: linkRow.byteCount
                modifiedAt: linkRow.modifiedAt
                symbol: linkRow.symbol
                selected: fileList.currentIndex === linkRow.index

                FocusRing {
                    shown: fileList.currentIndex === linkRow.index && fileList.activeFocus
                    cornerRadius: Kit.radiusControl
                }
            }
            PressButton {
                id: removeButton
                objectName: "project-remove-link"
                text: "Remove " + linkRow.name + " from project"
                focusRadius: Kit.radiusSheet
                implicitWidth: 24
                implicitHeight: 24
                onClicked: pane.projects.removeLink(linkRow.path)
                contentItem: SymbolIcon {
                    symbol: "minus.circle"
                    size: 14
                    color: AppPalette.secondaryText
                }
                PlainToolTip {
                    visible: removeButton.hovered
                    text: "Remove link from project"
                }
            }
        }
    }

    PagingFooter {
        visible: fileList.visible
        Layout.fillWidth: true
        Layout.leftMargin: Kit.spacingLarge
        Layout.rightMargin: Kit.spacingLarge
        Layout.bottomMargin: Kit.spacingMedium
        page: pane.detail.page
        identifier: "project-files-load-more"
    }
}
