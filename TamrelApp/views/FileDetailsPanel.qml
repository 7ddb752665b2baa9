pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Everything Tamrel knows about the selected file: a live preview when its content is on this
// machine, name and path, open / show / rename, its facts and the beginning of its text.
Rectangle {
    id: inspector

    objectName: "file-inspector"
    color: AppPalette.surface
    implicitWidth: 300
    Layout.minimumWidth: 260
    Layout.preferredWidth: 300
    Layout.maximumWidth: 360

    // Told just before a rename asked for here opens its review, so that the page can tell its
    // outcome where the page tells the other file actions'.
    signal renameReviewOpening

    readonly property FileDetailsController controller: FileDetailsController {
        model: AppContext.model
    }

    ScrollView {
        id: scroll
        objectName: "file-inspector-scroll"
        anchors.fill: parent
        // Nothing of the details shows past the pane, over the bar below it.
        clip: true
        ScrollBar.vertical: KitScrollBar {
            parent: scroll
            x: scroll.mirrored ? 0 : scroll.width - width
            y: scroll.topPadding
            height: scroll.availableHeight
            label: qsTr("File details")
            policy: ScrollBar.AlwaysOn
        }
        contentWidth: availableWidth
        contentHeight: details.implicitHeight + 40

        ColumnLayout {
            id: details
            width: scroll.availableWidth - 40
            x: 20
            y: 20
            spacing: Kit.spacingLarge

            RowLayout {
                Layout.fillWidth: true
                KitText {
                    text: qsTr("FILE DETAILS")
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    font.weight: Font.DemiBold
                    color: AppPalette.secondaryText
                }
                Item { Layout.fillWidth: true }
                PressButton {
                    id: closeButton
                    objectName: "close-inspector"
                    text: qsTr("Close inspector")
                    contentItem: SymbolIcon {
                        symbol: "xmark"
                        size: Kit.body
                        color: AppPalette.secondaryText
                    }
                    PlainToolTip {
                        visible: closeButton.hovered
                        text: closeButton.text
                    }
                    onClicked: inspector.controller.close()
                }
            }

            FilePreview {
                objectName: "inspector-preview"
                visible: inspector.controller.isLocal
                Layout.fillWidth: true
                Layout.preferredHeight: 190
                path: inspector.controller.isLocal ? inspector.controller.path : ""
                modifiedAt: inspector.controller.modifiedAt
                byteCount: inspector.controller.byteCount
                symbol: inspector.controller.kindSymbol
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingCompact
                TextEdit {
                    objectName: "inspector-name"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: inspector.controller.name
                    Layout.fillWidth: true
                    text: inspector.controller.name
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Kit.title3
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }
                TextEdit {
                    objectName: "inspector-path"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: inspector.controller.path
                    Layout.fillWidth: true
                    Layout.maximumHeight: font.pixelSize * 1.4 * 5
                    clip: true
                    text: inspector.controller.path
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingCompact
                BorderedButton {
                    objectName: "inspector-open"
                    text: qsTr("Open")
                    prominent: true
                    onClicked: inspector.controller.open()
                }
                BorderedButton {
                    objectName: "inspector-reveal"
                    text: qsTr("Show in Files")
                    onClicked: inspector.controller.reveal()
                }
                BorderedButton {
                    id: renameButton
                    objectName: "inspector-rename"
                    text: qsTr("Rename file")
                    symbol: "pencil"
                    PlainToolTip {
                        visible: renameButton.hovered
                        text: renameButton.text
                    }
                    onClicked: inspector.controller.startRename()
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppPalette.border }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingMedium
                FileDetailDatum {
                    objectName: "datum-kind"
                    Layout.fillWidth: true
                    label: qsTr("Kind")
                    value: inspector.controller.kindText
                }
                FileDetailDatum {
                    objectName: "datum-size"
                    Layout.fillWidth: true
                    label: qsTr("Size")
                    value: inspector.controller.sizeText
                }
                FileDetailDatum {
                    objectName: "datum-created"
                    Layout.fillWidth: true
                    label: qsTr("Created")
                    value: inspector.controller.createdText
                }
                FileDetailDatum {
                    objectName: "datum-modified"
                    Layout.fillWidth: true
                    label: qsTr("Last changed")
                    value: inspector.controller.modifiedText
                }
                FileDetailDatum {
                    objectName: "datum-downloaded-from"
                    Layout.fillWidth: true
                    label: qsTr("Downloaded from")
                    value: inspector.controller.downloadedFromText
                }
                FileDetailDatum {
                    objectName: "datum-downloaded-at"
                    Layout.fillWidth: true
                    visible: inspector.controller.downloadedAtText.length > 0
                    label: qsTr("Downloaded or added")
                    value: inspector.controller.downloadedAtText
                }
                PressButton {
                    id: moreToggle
                    objectName: "inspector-more-details"
                    checkable: true
                    text: qsTr("More details")
                    accessibleRole: Accessible.ButtonDropDown
                    accessibleExpanded: moreToggle.checked
                    contentItem: Row {
                        spacing: Kit.spacingTight
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: moreToggle.checked ? "chevron.down" : "chevron.right"
                            size: Kit.caption
                            color: AppPalette.secondaryText
                        }
                        KitText {
                            text: moreToggle.text
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.caption
                            color: AppPalette.text
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingMedium
                    visible: moreToggle.checked
                    FileDetailDatum {
                        objectName: "datum-indexed"
                        Layout.fillWidth: true
                        label: qsTr("Added to Tamrel")
                        value: inspector.controller.indexedText
                    }
                    FileDetailDatum {
                        objectName: "datum-source"
                        Layout.fillWidth: true
                        label: qsTr("Source address")
                        value: inspector.controller.sourceAddressText
                    }
                    FileDetailDatum {
                        objectName: "datum-status"
                        Layout.fillWidth: true
                        label: qsTr("Text recognition")
                        value: inspector.controller.contentStatus
                    }
                }
            }

            ColumnLayout {
                objectName: "inspector-text-section"
                Layout.fillWidth: true
                visible: inspector.controller.hasText
                spacing: Kit.spacingCozy
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppPalette.border }
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        text: Symbols.glyphFor("text.alignleft")
                        textFormat: Text.PlainText
                        font.family: Symbols.fontFamily
                        font.pixelSize: Kit.callout
                        color: AppPalette.text
                    }
                    KitText {
                        text: qsTr("Text in this file")
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.callout
                        font.weight: Font.Medium
                        color: AppPalette.text
                    }
                    Item { Layout.fillWidth: true }
                    KitText {
                        objectName: "inspector-copy-text"
                        text: qsTr("Copy text")
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.caption
                        color: AppPalette.accent
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        Accessible.onPressAction: inspector.controller.copyText()
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: inspector.controller.copyText()
                        }
                    }
                }
                TextEdit {
                    objectName: "inspector-text"
                    Layout.fillWidth: true
                    text: inspector.controller.textPreview
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Kit.caption
                    color: AppPalette.text
                }
                KitText {
                    objectName: "inspector-text-note"
                    visible: inspector.controller.isTextCut
                    text: qsTr("Preview shows the first 6,000 characters.")
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption2
                    color: AppPalette.secondaryText
                }
                KitText {
                    objectName: "inspector-copy-message"
                    Layout.fillWidth: true
                    visible: inspector.controller.copyTextMessage.length > 0
                    text: inspector.controller.copyTextMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: Kit.caption
                    color: AppPalette.accent
                }
            }

        }
    }

    // Tab walks the details down past the pane's height: each control it reaches scrolls into view.
    FocusInView {
        flickable: scroll.contentItem as Flickable
    }

    RenameSheet {
        controller: inspector.controller
        onReviewOpening: inspector.renameReviewOpening()
    }

    // F2 renames the file shown, from the list of files as from the panel.
    Shortcut {
        sequence: "F2"
        enabled: inspector.visible && inspector.controller.hasFile && !inspector.controller.renaming
        onActivated: inspector.controller.startRename()
    }
}
