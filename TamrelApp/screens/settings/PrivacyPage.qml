pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Privacy & access: the connected folders and their access, the cleanup scope, what the index
// keeps and where, the notices of the latest scan, and the index's own controls with a confirmed
// reset that empties the index and leaves the files alone.
InformationPage {
    id: page
    objectName: "privacy-page"
    label: "Privacy & access"
    maximumWidth: 900

    readonly property AppModel model: AppContext.model
    // Page state, back to its start each time the section is shown.
    property bool resetting: false
    property bool noticesExpanded: false

    PrivacyController {
        id: privacy
        model: page.model
        cleanup: AppContext.cleanup
    }

    Component.onCompleted: privacy.loadCleanup()

    // The row whose access was just removed from the keyboard: its button goes with it, so the
    // focus moves to the row that takes its place, the one above it, or "Add folder".
    property int removedFolderRow: -1
    function removeButtonIn(item) {
        if (item.objectName.startsWith("privacy-remove-folder-"))
            return item;
        for (let index = 0; index < item.children.length; ++index) {
            const found = page.removeButtonIn(item.children[index]);
            if (found)
                return found;
        }
        return null;
    }
    Timer {
        id: folderRemovalFocus
        interval: 0
        onTriggered: page.focusAfterFolderRemoval()
    }
    function focusAfterFolderRemoval() {
        const row = page.removedFolderRow;
        page.removedFolderRow = -1;
        if (row < 0)
            return;
        const entry = folderRows.count > 0 ? folderRows.itemAt(Math.min(row, folderRows.count - 1))
                                           : null;
        const button = entry ? page.removeButtonIn(entry) : null;
        if (button)
            button.forceActiveFocus(Qt.TabFocusReason);
        else
            addFolderButton.forceActiveFocus(Qt.TabFocusReason);
    }

    SectionHeading {
        objectName: "privacy-heading"
        Layout.fillWidth: true
        title: "Your files. Your boundaries."
        subtitle: SettingsTexts.privacySubtitle
    }

    RowLayout {
        objectName: "privacy-promises"
        Layout.fillWidth: true
        spacing: Kit.spacingRegular
        StatusPill {
            title: "Local processing"
            symbol: "internaldrive"
        }
        StatusPill {
            title: "No file uploads"
            symbol: "network.slash"
        }
        StatusPill {
            title: "Trash-only cleanup"
            symbol: "trash"
        }
        Item {
            Layout.fillWidth: true
        }
    }

    // Folder permissions.
    Surface {
        objectName: "privacy-folders-card"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingForm

            RowLayout {
                Layout.fillWidth: true
                HeadlineText {
                    Layout.fillWidth: true
                    text: "Folder permissions"
                }
                BorderedButton {
                    id: addFolderButton
                    objectName: "privacy-add-folder"
                    // A folder connected while another Tamrel holds the data folder could not be
                    // kept.
                    enabled: !UnavailableLibrary.waiting
                    text: "Add folder"
                    symbol: "folder.badge.plus"
                    showsText: true
                    onClicked: privacy.addFolder()
                }
            }
            CalloutText {
                Layout.fillWidth: true
                text: SettingsTexts.folderAccessNote
                secondary: true
                wrapMode: Text.Wrap
            }
            CalloutText {
                objectName: "privacy-no-folders"
                Layout.fillWidth: true
                Layout.topMargin: Kit.spacingRegular
                Layout.bottomMargin: Kit.spacingRegular
                visible: !privacy.hasRoots
                text: UnavailableLibrary.waiting ? UnavailableLibrary.message
                                                 : "No folders connected. Nothing is being indexed."
                secondary: true
                wrapMode: Text.Wrap
            }
            // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
            // layouts keep a destroyed row in their arrangement until their next one.
            Column {
                id: folderColumn
                Layout.fillWidth: true
                visible: folderRows.count > 0
                spacing: Kit.spacingForm

                Repeater {
                    id: folderRows
                    model: privacy.folders
                    onCountChanged: {
                        if (page.removedFolderRow >= 0)
                            folderRemovalFocus.restart();
                    }
                    ColumnLayout {
                        id: folderEntry
                        required property int index
                        required property string path
                        required property string name
                        required property bool available
                        objectName: "privacy-folder-" + folderEntry.index
                        width: folderColumn.width
                        spacing: Kit.spacingMedium

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Kit.spacingMedium
                            SymbolIcon {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: Kit.spacingHairline
                                symbol: "folder"
                                size: Kit.body
                                color: AppPalette.accent
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Kit.spacingNarrow
                                CalloutText {
                                    Layout.fillWidth: true
                                    text: folderEntry.name
                                    font.weight: Font.Medium
                                    elide: Text.ElideRight
                                }
                                TextEdit {
                                    objectName: "privacy-folder-path-" + folderEntry.index
                                    Layout.fillWidth: true
                                    text: folderEntry.path
                                    textFormat: TextEdit.PlainText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAnywhere
                                    font.pixelSize: Kit.caption
                                    color: AppPalette.secondaryText
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: folderEntry.path
                                }
                                KitText {
                                    objectName: "privacy-folder-state-" + folderEntry.index
                                    text: folderEntry.available
                                          ? "Available" : "Unavailable \u2014 reconnect or grant access again"
                                    font.pixelSize: Kit.caption2
                                    color: folderEntry.available ? AppPalette.accent : Kit.orange
                                }
                            }
                            BorderedButton {
                                id: removeFolderButton
                                objectName: "privacy-remove-folder-" + folderEntry.index
                                Layout.alignment: Qt.AlignTop
                                text: "Remove access"
                                Accessible.name: "Remove access to " + folderEntry.name
                                onClicked: {
                                    if (removeFolderButton.activeFocus)
                                        page.removedFolderRow = folderEntry.index;
                                    privacy.removeFolder(folderEntry.index);
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                            color: AppPalette.border
                        }
                    }
                }
            }
        }
    }

    // The cleanup scope.
    Surface {
        objectName: "privacy-cleanup-card"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingBlock

            HeadlineText {
                text: "Cleanup scan access"
            }
            CalloutText {
                Layout.fillWidth: true
                text: "Connected folders automatically feed your library and cleanup. Cleanup reads names and sizes; system and protected files remain excluded."
                secondary: true
                wrapMode: Text.Wrap
            }
            CalloutText {
                objectName: "privacy-no-cleanup"
                Layout.fillWidth: true
                visible: !privacy.hasCleanupLocation
                text: "No cleanup location connected."
                secondary: true
            }
            RowLayout {
                objectName: "privacy-cleanup-scope-row"
                Layout.fillWidth: true
                visible: privacy.hasCleanupLocation
                spacing: Kit.spacingRegular

                TextEdit {
                    objectName: "privacy-cleanup-scope"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: privacy.cleanupScopeLabel
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: Kit.caption
                    color: AppPalette.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: privacy.cleanupScopeLabel
                }
                BorderedButton {
                    objectName: "privacy-remove-cleanup-access"
                    Layout.alignment: Qt.AlignVCenter
                    visible: !privacy.cleanupUsesLibraryAccess
                    enabled: !privacy.cleanupBusy
                    text: "Remove cleanup access"
                    onClicked: privacy.removeCleanupAccess()
                }
            }
            CaptionText {
                objectName: "privacy-cleanup-shared"
                Layout.fillWidth: true
                visible: privacy.hasCleanupLocation && privacy.cleanupUsesLibraryAccess
                text: "Uses the folder permissions above. Removing a folder disconnects it from both library and cleanup."
                secondary: true
                wrapMode: Text.Wrap
            }
            BorderedButton {
                objectName: "privacy-open-cleanup"
                text: "Open Clean up"
                onClicked: privacy.openCleanup()
            }
        }
    }

    // What the index keeps, and where.
    Surface {
        objectName: "privacy-stays-card"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingBlock

            HeadlineText {
                text: SettingsTexts.whatStaysTitle
            }
            BodyText {
                Layout.fillWidth: true
                text: SettingsTexts.indexSensitivity
                secondary: true
                wrapMode: Text.Wrap
            }
            TextEdit {
                objectName: "privacy-data-directory"
                Layout.fillWidth: true
                text: privacy.dataDirectory
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: Kit.caption
                color: AppPalette.text
                Accessible.role: Accessible.StaticText
                Accessible.name: privacy.dataDirectory
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppPalette.border
            }
            Repeater {
                model: [
                    { text: SettingsTexts.notDownloaded,
                      symbol: "icloud.slash" },
                    { text: "Content indexing excludes credential filenames, hidden items, system paths, and caches",
                      symbol: "lock.doc" },
                    { text: "Action logs store paths, checksums, and outcomes, not document contents",
                      symbol: "list.clipboard" }
                ]
                RowLayout {
                    id: keptLine
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: Kit.spacingCompact
                    SymbolIcon {
                        symbol: keptLine.modelData.symbol
                        size: Kit.callout
                        color: AppPalette.accent
                    }
                    CalloutText {
                        Layout.fillWidth: true
                        text: keptLine.modelData.text
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    // The notices of the latest scan, while there are any.
    Surface {
        objectName: "privacy-notices-card"
        Layout.fillWidth: true
        visible: privacy.noticeCount > 0

        ColumnLayout {
            width: parent.width
            spacing: 0

            PressButton {
                id: noticesDisclosure
                objectName: "privacy-notices-toggle"
                Layout.fillWidth: true
                text: privacy.noticesTitle
                accessibleExpanded: page.noticesExpanded
                onClicked: page.noticesExpanded = !page.noticesExpanded
                contentItem: RowLayout {
                    spacing: Kit.spacingSmall
                    SymbolIcon {
                        symbol: page.noticesExpanded ? "chevron.down" : "chevron.right"
                        size: Kit.caption
                        color: AppPalette.secondaryText
                    }
                    KitText {
                        objectName: "privacy-notices-title"
                        Layout.fillWidth: true
                        text: noticesDisclosure.text
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
            }
            ColumnLayout {
                objectName: "privacy-notices-content"
                Layout.fillWidth: true
                Layout.topMargin: Kit.spacingRegular
                visible: page.noticesExpanded
                spacing: Kit.spacingCompact

                // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
                // layouts keep a destroyed row in their arrangement until their next one.
                Column {
                    id: noticeColumn
                    Layout.fillWidth: true
                    visible: noticeLines.count > 0
                    spacing: Kit.spacingCompact

                    Repeater {
                        id: noticeLines
                        objectName: "privacy-notices"
                        model: privacy.notices
                        TextEdit {
                            required property int index
                            required property string notice
                            objectName: "privacy-notice-" + index
                            width: noticeColumn.width
                            text: notice
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: Kit.caption
                            color: AppPalette.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: notice
                        }
                    }
                }
                RowLayout {
                    objectName: "privacy-notices-footer"
                    Layout.fillWidth: true
                    Layout.topMargin: Kit.spacingSmall
                    visible: privacy.hasMoreNotices
                    CaptionText {
                        objectName: "privacy-notices-count"
                        Layout.fillWidth: true
                        text: privacy.noticesShowingText
                        secondary: true
                    }
                    BorderedButton {
                        objectName: "privacy-load-more-notices"
                        text: "Load 100 more"
                        onClicked: privacy.loadMoreNotices()
                    }
                }
            }
        }
    }

    // The index's controls.
    Surface {
        objectName: "privacy-index-card"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingSection

            HeadlineText {
                text: "Control the index"
            }
            CalloutText {
                Layout.fillWidth: true
                text: "Pause background work or clear the local search index. Resetting removes indexed text and metadata, and leaves your original files in place. Selected folder permissions and activity history remain available."
                secondary: true
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                BorderedButton {
                    objectName: "privacy-rescan"
                    text: privacy.indexButtonTitle
                    enabled: privacy.hasRoots
                    onClicked: privacy.rescanOrPause()
                }
                Item {
                    Layout.fillWidth: true
                }
                Spinner {
                    objectName: "privacy-reset-spinner"
                    visible: privacy.resetRunning
                    running: privacy.resetRunning
                    label: "Clearing the local index"
                }
                BorderedButton {
                    id: resetButton
                    objectName: "privacy-reset"
                    text: "Reset index\u2026"
                    enabled: !privacy.indexing && !privacy.resetRunning && !UnavailableLibrary.waiting
                    onClicked: page.resetting = true
                }
            }
        }
    }

    // The reset confirmation.
    Sheet {
        id: confirmation
        objectName: "privacy-reset-confirmation"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: Kit.spacingPage
        initialFocus: cancelReset
        visible: page.resetting
        onClosed: page.resetting = false

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: Kit.spacingForm

            TitleText {
                Layout.fillWidth: true
                text: SettingsTexts.resetTitle
                wrapMode: Text.Wrap
            }
            KitText {
                Layout.fillWidth: true
                text: "Indexed text and metadata will be removed. Your original files will not be changed."
                wrapMode: Text.Wrap
                secondary: true
            }
            RowLayout {
                Layout.fillWidth: true
                Item {
                    Layout.fillWidth: true
                }
                BorderedButton {
                    id: cancelReset
                    objectName: "privacy-reset-cancel"
                    text: "Cancel"
                    onClicked: page.resetting = false
                }
                BorderedButton {
                    objectName: "privacy-reset-confirm"
                    text: "Reset index"
                    prominent: true
                    onClicked: {
                        page.resetting = false;
                        privacy.resetIndex();
                    }
                }
            }
        }

        Shortcut {
            sequence: "Escape"
            enabled: confirmation.visible
            onActivated: page.resetting = false
        }
    }
}
