pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One cited passage: its number, the file's name and path, the excerpt as it stands in the
// file's text (selectable), the file's text coverage, and the ways to inspect or open the file.
Surface {
    id: card

    required property int index
    required property string path
    required property string name
    required property string excerpt
    required property string contentStatus

    signal inspectRequested(int row)
    // Up, Down, Home or End on the passage: the list of passages moves the keyboard.
    signal moveKey(int key)
    // The cited file's menu is about to open a Trash review of it.
    signal trashReviewOpening

    // The Menu key and Shift+F10 on any of the card's controls open the cited file's menu, which
    // offers what the card's links do not: the Trash among them.
    Keys.onPressed: event => {
        if (Kit.opensMenu(event.key, event.modifiers)) {
            event.accepted = true;
            card.fileMenu().popupOver(heading);
        }
    }

    // Made the first time it is asked for, as a file row's menu is.
    property FileContextMenu menu: null
    function fileMenu(): FileContextMenu {
        if (!card.menu)
            card.menu = menuComponent.createObject(card) as FileContextMenu;
        return card.menu;
    }
    Component {
        id: menuComponent
        FileContextMenu {
            path: card.path
            onTrashReviewOpening: card.trashReviewOpening()
        }
    }

    objectName: "brain-citation"
    function takeKeyboard() {
        excerpt.forceActiveFocus(Qt.TabFocusReason);
    }
    implicitHeight: content.implicitHeight + 48
    Accessible.role: Accessible.Grouping
    Accessible.name: card.name

    FileActions {
        id: actions
        model: AppContext.model
        path: card.path
    }

    // A click on the card puts the keyboard on it, where it stands, and shows its file's details,
    // as "Inspect" does; a double-click opens its source, as "Open source" does; on the excerpt
    // it selects a word.
    FileMouseArea {
        parent: card
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.LeftButton
        path: card.path
        onClicked: {
            Kit.focusByPointer(excerpt);
            card.inspectRequested(card.index);
        }
    }

    ColumnLayout {
        id: content
        width: card.width - 48
        spacing: Kit.spacingRoomy

        RowLayout {
            id: heading
            Layout.fillWidth: true
            spacing: Kit.spacingMedium

            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 25
                Layout.preferredHeight: 25
                radius: Kit.radiusInput
                color: Kit.alpha(AppPalette.accent, 0.12)
                KitText {
                    anchors.centerIn: parent
                    text: String(card.index + 1)
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    font.weight: Font.DemiBold
                    color: AppPalette.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingTight
                KitText {
                    objectName: "brain-citation-name"
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Kit.callout
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }
                KitText {
                    objectName: "brain-citation-path"
                    Layout.fillWidth: true
                    text: card.path
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Kit.caption2
                    color: AppPalette.secondaryText
                }
            }
            EvidenceLink {
                objectName: "brain-inspect"
                Layout.alignment: Qt.AlignTop
                text: "Inspect"
                onClicked: card.inspectRequested(card.index)
            }
        }

        // The excerpt is drawn inside its own box: a text made of thousands of combining marks
        // stacks them far beyond its line, and nothing of it may spill over the page. The box
        // leaves room for the focus ring around the text.
        Item {
            objectName: "brain-excerpt-box"
            Layout.fillWidth: true
            implicitHeight: excerpt.implicitHeight + 2 * Kit.focusRingOutset
            clip: true

            TextEdit {
                id: excerpt
                objectName: "brain-excerpt"
                x: Kit.focusRingOutset
                y: Kit.focusRingOutset
                width: parent.width - 2 * Kit.focusRingOutset
                text: card.excerpt
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                activeFocusOnTab: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: Kit.body
                color: AppPalette.text
                selectionColor: Kit.alpha(AppPalette.accent, 0.35)
                selectedTextColor: AppPalette.text
                // Read with the file it comes from: the keys go from passage to passage.
                Accessible.role: Accessible.StaticText
                Accessible.name: card.name + ": " + card.excerpt
                // Up, Down, Home and End go from passage to passage; Return, Enter and Space open
                // the passage's file, as a list's current row opens; Left, Right and the keys
                // with Shift move and select in the passage's text.
                Keys.onPressed: event => {
                    const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier;
                    if (plain && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                                  || event.key === Qt.Key_Space)) {
                        event.accepted = true;
                        actions.open();
                    } else if (event.modifiers === Qt.NoModifier
                            && (event.key === Qt.Key_Up || event.key === Qt.Key_Down
                                || event.key === Qt.Key_Home || event.key === Qt.Key_End)) {
                        event.accepted = true;
                        card.moveKey(event.key);
                    }
                }

                FocusRing {
                    cornerRadius: Kit.radiusItem
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            KitText {
                objectName: "brain-citation-status"
                Layout.fillWidth: true
                text: card.contentStatus
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Kit.caption2
                color: AppPalette.secondaryText
            }
            EvidenceLink {
                objectName: "brain-open-source"
                text: "Open source"
                font.pixelSize: Kit.caption
                onClicked: actions.open()
            }
        }
    }
}
