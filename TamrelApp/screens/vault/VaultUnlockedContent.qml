pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The open vault: its summary and the add button, the running operation, the last notice with
// the review of originals, and its files a page at a time.
ColumnLayout {
    id: content
    objectName: "vault-unlocked"

    required property VaultModel vault
    required property VaultController controller
    readonly property Item addButton: addFiles

    spacing: Kit.spacingLarge

    RowLayout {
        Layout.fillWidth: true
        spacing: Kit.spacingMedium
        StatusPill {
            title: "Unlocked"
            symbol: "lock.open"
        }
        CalloutText {
            objectName: "vault-summary"
            secondary: true
            text: content.controller.summaryText
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            id: addFiles
            objectName: "vault-add-files"
            prominent: true
            text: "Add files"
            available: !content.vault.busy
            onClicked: content.vault.chooseFiles()
        }
    }

    RowLayout {
        objectName: "vault-progress"
        visible: content.vault.busy
        spacing: Kit.spacingRegular
        Spinner {
            running: parent.visible
            label: content.vault.activity
        }
        CalloutText {
            objectName: "vault-progress-text"
            text: content.vault.activity
        }
    }

    // Each notice is the outcome of what the user did (files added, a copy exported): heard once
    // as it comes. A notice that appears is heard as it shows (a reader speaks an alert that
    // shows); only one that replaces a shown notice is announced.
    property string shownNotice
    Component.onCompleted: content.shownNotice = content.vault.notice
    Connections {
        target: content.vault
        function onNoticeChanged() {
            const replaces = content.shownNotice.length > 0;
            content.shownNotice = content.vault.notice;
            if (replaces && content.shownNotice.length > 0)
                KitAccessibility.alert(noticeText);
        }
    }

    Surface {
        objectName: "vault-notice"
        visible: content.shownNotice.length > 0
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingRegular
            RowLayout {
                spacing: Kit.spacingSmall
                SymbolIcon {
                    symbol: "checkmark.shield"
                    size: Kit.callout
                    color: AppPalette.accent
                }
                CalloutText {
                    id: noticeText
                    objectName: "vault-notice-text"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: content.shownNotice
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: noticeText.text
                }
            }
            CaptionText {
                visible: content.vault.importedOriginalCount > 0
                Layout.fillWidth: true
                secondary: true
                wrapMode: Text.Wrap
                text: "Moving originals to Trash does not encrypt the Trash copies. Copies elsewhere and backups remain outside the vault."
            }
            BorderedButton {
                objectName: "vault-review-originals"
                visible: content.vault.importedOriginalCount > 0
                text: "Review originals…"
                enabled: !content.vault.busy
                onClicked: content.controller.reviewOriginals()
            }
        }
    }

    Surface {
        objectName: "vault-empty"
        visible: content.vault.itemCount === 0
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingRoomy
            Item {
                implicitHeight: 24
            }
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                symbol: "folder.badge.lock"
                size: 44
                color: AppPalette.accent
            }
            TitleText {
                Layout.alignment: Qt.AlignHCenter
                text: "Your private space is ready."
            }
            CalloutText {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 390
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                secondary: true
                text: "Photos, videos, documents, archives, or any other file type. Add files to save encrypted copies here."
            }
            BorderedButton {
                id: chooseFiles
                objectName: "vault-choose-files"
                Layout.alignment: Qt.AlignHCenter
                prominent: true
                text: "Choose files"
                available: !content.vault.busy
                onClicked: content.vault.chooseFiles()
            }
            Item {
                implicitHeight: 24
            }
        }
    }

    Surface {
        objectName: "vault-files"
        visible: content.vault.itemCount > 0
        Layout.fillWidth: true
        Column {
            width: parent.width
            Repeater {
                model: content.controller.files
                delegate: VaultFileRow {
                    width: parent ? parent.width : 0
                    vault: content.vault
                }
            }
        }
    }

    PagingFooter {
        visible: content.vault.itemCount > 0
        Layout.fillWidth: true
        page: content.controller.page
        identifier: "vault-load-more"
    }

    CaptionText {
        Layout.fillWidth: true
        secondary: true
        wrapMode: Text.Wrap
        text: "Adding a file creates an encrypted copy. Its original stays where it is. Zip folders before adding them."
    }
}
