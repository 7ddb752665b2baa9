pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One group of look-alike photos: each can be opened or shown in Files and ticked for review,
// always leaving one unticked; the review button sends the ticked ones to the review sheet.
ColumnLayout {
    id: group
    objectName: "similar-group"

    required property DuplicatesController controller
    required property string groupID
    required property string title
    required property string summary
    required property string action
    required property bool canReview
    required property bool hasFooter

    spacing: Kit.spacingRoomy

    RowLayout {
        Layout.fillWidth: true

        KitText {
            objectName: "similar-group-title"
            text: group.title
            font.pixelSize: Kit.headline
            font.weight: Font.DemiBold
        }
        Item {
            Layout.fillWidth: true
        }
        StatusPill {
            title: "Look-alikes"
            symbol: "photo.on.rectangle"
        }
    }

    // The photos are one stop of Tab, a list: the keyboard enters on the photo it left (or the
    // first), the arrows, Home and End move between the photos, Return opens the photo the
    // keyboard is on, Space ticks it, the Menu key and Shift+F10 open its menu. A click on a photo
    // puts the keyboard on it.
    KeyboardOnRows {
        id: photosKeyboard
        repeater: photos
    }
    // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
    // layouts keep a destroyed row in their arrangement until their next one.
    Column {
        id: photoColumn
        Layout.fillWidth: true
        visible: photos.count > 0
        spacing: group.spacing

        Repeater {
            id: photos
            model: group.controller.photosOf(group.groupID)
            // The photo the keyboard goes to takes it.
            signal keyboardMoved(int row)
            function moveTo(row: int) {
                if (photos.count > 0)
                    photos.keyboardMoved(Math.max(0, Math.min(photos.count - 1, row)));
            }

            Item {
                id: photo
                required property string path
                required property string name
                required property string symbol
                required property string sizeText
                required property double size
                required property double modifiedAt
                required property bool ticked
                required property bool canTick
                required property int index

                objectName: "similar-photo"
                width: photoColumn.width
                implicitWidth: photoLayout.implicitWidth
                implicitHeight: photoLayout.implicitHeight + 2 * Kit.focusRingOutset

                activeFocusOnTab: photosKeyboard.isTabStop(photo.path, photo.index)
                onActiveFocusChanged: {
                    if (photo.activeFocus)
                        photosKeyboard.entered(photo.path);
                }
                function takeKeyboard() {
                    photo.forceActiveFocus(Qt.TabFocusReason);
                }
                // A click anywhere on the photo, its buttons too, puts the keyboard on it where it
                // stands.
                function choose() {
                    Kit.focusByPointer(photo);
                }
                Connections {
                    target: photos
                    function onKeyboardMoved(row: int) {
                        if (photo.index === row)
                            photo.takeKeyboard();
                    }
                }
                function toggle() {
                    if (photo.ticked || photo.canTick)
                        group.controller.togglePhoto(group.groupID, photo.path);
                }

                // One element for a reader: the photo, where it is, its size and whether it is
                // ticked for review.
                Accessible.role: Accessible.ListItem
                Accessible.name: photo.name + ", " + photo.path + ", " + photo.sizeText
                Accessible.focusable: true
                Accessible.onPressAction: FileOpener.open(photo.path)
                Accessible.onToggleAction: photo.toggle()
                readonly property bool accessibleChecked: photo.ticked
                onAccessibleCheckedChanged: KitAccessibility.checkedChanged(photo)

                Keys.onUpPressed: photos.moveTo(photo.index - 1)
                Keys.onDownPressed: photos.moveTo(photo.index + 1)
                Keys.onReturnPressed: FileOpener.open(photo.path)
                Keys.onEnterPressed: FileOpener.open(photo.path)
                Keys.onSpacePressed: photo.toggle()
                Keys.onPressed: event => {
                    const end = Kit.endIndex(event.key, photos.count);
                    if (end >= 0) {
                        event.accepted = true;
                        photos.moveTo(end);
                    } else if (Kit.opensMenu(event.key, event.modifiers)) {
                        event.accepted = true;
                        photo.fileMenu().popupOver(thumbnail);
                    }
                }
                // Made the first time it is asked for, as a file row's menu is.
                property FileContextMenu menu: null
                function fileMenu(): FileContextMenu {
                    if (!photo.menu)
                        photo.menu = menuComponent.createObject(photo) as FileContextMenu;
                    return photo.menu;
                }
                Component {
                    id: menuComponent
                    FileContextMenu {
                        path: photo.path
                        // A photo sent to the Trash from its menu is the page's next outcome too.
                        onTrashReviewOpening: group.controller.reviewOpening()
                    }
                }

                FocusRing {
                    shown: photo.activeFocus
                    cornerRadius: Kit.radiusField
                }

                // A click puts the keyboard on the photo; a double-click on it opens it, as Open
                // does; on the text of its path it selects a word, and the keyboard comes too.
                FileMouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    path: photo.path
                    onClicked: photo.choose()
                }

                RowLayout {
                    id: photoLayout
                    anchors.fill: parent
                    anchors.margins: Kit.focusRingOutset
                    spacing: Kit.spacingSection

                    // The buttons answer the pointer; the keyboard has them from the photo (Space
                    // ticks it, Return opens it, its menu shows it in Files).
                    PressButton {
                        objectName: "similar-photo-tick"
                        text: (photo.ticked ? "Deselect " : "Select ") + photo.path + " for review"
                        enabled: photo.canTick
                        focusPolicy: Qt.NoFocus
                        accessibleRole: Accessible.CheckBox
                        accessibleChecked: photo.ticked
                        contentItem: SymbolIcon {
                            symbol: photo.ticked ? "checkmark.square.fill" : "square"
                            size: Kit.title3
                            color: photo.ticked ? AppPalette.accent : AppPalette.secondaryText
                        }
                        onClicked: {
                            photo.choose();
                            group.controller.togglePhoto(group.groupID, photo.path);
                        }
                    }
                    FileThumbnail {
                        id: thumbnail
                        objectName: "similar-photo-thumbnail"
                        path: photo.path
                        modifiedAt: photo.modifiedAt
                        byteCount: photo.size
                        symbol: photo.symbol
                        size: 100
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Kit.spacingNarrow

                        KitText {
                            Layout.fillWidth: true
                            text: photo.name
                            font.pixelSize: Kit.callout
                            font.weight: Font.Medium
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        TextEdit {
                            id: photoPath
                            objectName: "similar-photo-path"
                            Layout.fillWidth: true
                            // As wide as its text: beside it, a click or a double-click is the
                            // photo's, as anywhere else on it.
                            Layout.maximumWidth: Math.ceil(pathMetrics.advanceWidth) + 1
                            text: photo.path
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.pixelSize: Kit.caption
                            color: AppPalette.secondaryText
                            selectionColor: AppPalette.accent
                            selectedTextColor: AppPalette.onAccent
                            activeFocusOnPress: false
                            Accessible.role: Accessible.StaticText
                            Accessible.name: photo.path

                            // The text takes the pointer for its selection; the photo still takes the
                            // keyboard, so that the keys act on the photo clicked.
                            TapHandler {
                                onTapped: photo.choose()
                            }
                        }
                        TextMetrics {
                            id: pathMetrics
                            font: photoPath.font
                            text: photo.path
                        }
                        KitText {
                            text: photo.sizeText
                            font.pixelSize: Kit.caption
                            secondary: true
                        }
                    }
                    BorderedButton {
                        objectName: "similar-photo-open"
                        text: "Open"
                        focusPolicy: Qt.NoFocus
                        Accessible.description: photo.path
                        onClicked: {
                            photo.choose();
                            FileOpener.open(photo.path);
                        }
                    }
                    BorderedButton {
                        objectName: "similar-photo-reveal"
                        text: "Show in Files"
                        symbol: "folder"
                        focusPolicy: Qt.NoFocus
                        ToolTip.visible: hovered
                        ToolTip.text: "Show in Files"
                        onClicked: {
                            photo.choose();
                            FileOpener.reveal(photo.path);
                        }
                    }
                }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        active: group.hasFooter
        visible: group.hasFooter
        sourceComponent: PagingFooter {
            page: group.controller.filesPage(group.groupID)
            identifier: "similar-files-load-more"
        }
    }

    RowLayout {
        Layout.fillWidth: true

        KitText {
            objectName: "similar-group-summary"
            text: group.summary
            font.pixelSize: Kit.caption
            secondary: true
        }
        Item {
            Layout.fillWidth: true
        }
        BorderedButton {
            objectName: "similar-review"
            text: group.action
            enabled: group.canReview
            onClicked: group.controller.reviewPhotos(group.groupID)
        }
    }

    KitText {
        Layout.fillWidth: true
        text: "Similar photos can contain different details. File sizes shown here aren't a promise of freed disk space."
        font.pixelSize: Kit.caption
        secondary: true
        wrapMode: Text.Wrap
    }
}
