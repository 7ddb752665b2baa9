pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The folder chooser, a sheet inside Tamrel's own window (never a separate program). The folder
// shown is the folder chosen unless the user marks one of its subfolders; a double click or
// Return opens a subfolder.
Popup {
    id: chooser
    objectName: "folder-chooser"

    required property FolderChoice choice
    property string title
    property string message
    property string acceptLabel: qsTr("Choose")
    property string startFolder

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 600) - 80)
    height: Math.min(520, (parent ? parent.height : 560) - 80)
    padding: Kit.spacingWide
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: KitAccessibility.namePopup(chooser, chooser.title)

    // Answered once: by a button, or as cancelled when the sheet closes any other way.
    function accept() {
        chooser.choice.acceptFolder(browser.chosenFolder);
        chooser.close();
    }
    function reject() {
        chooser.choice.cancel();
        chooser.close();
    }
    onClosed: chooser.choice.cancel()
    onOpened: Kit.placeKeyboard(list)

    FolderBrowser {
        id: browser
        objectName: "folder-chooser-browser"
    }
    Component.onCompleted: browser.folder = chooser.startFolder

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kit.spacingMedium

        Text {
            objectName: "folder-chooser-title"
            text: chooser.title
            textFormat: Text.PlainText
            font.pixelSize: Kit.title2
            font.weight: Font.DemiBold
            color: AppPalette.text
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Text {
            objectName: "folder-chooser-message"
            visible: text.length > 0
            text: chooser.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.body
            color: AppPalette.secondaryText
            Layout.fillWidth: true
        }

        // The path bar: the folders above, the shown one highlighted.
        RowLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingSmall
            BorderedButton {
                objectName: "folder-chooser-up"
                text: qsTr("Up")
                enabled: !browser.atTop
                Accessible.name: qsTr("Enclosing folder")
                onClicked: browser.goUp()
            }
            ListView {
                id: trail
                objectName: "folder-chooser-path"
                Layout.fillWidth: true
                // The view clips its folders: it leaves room for the focus ring around them.
                implicitHeight: 28 + 2 * Kit.focusRingOutset
                leftMargin: Kit.focusRingOutset
                rightMargin: Kit.focusRingOutset
                orientation: ListView.Horizontal
                spacing: Kit.spacingHairline
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: browser.trail
                onCountChanged: trail.positionViewAtEnd()
                delegate: PressButton {
                    id: crumb
                    required property string modelData
                    required property int index
                    readonly property bool current: crumb.index === trail.count - 1
                    objectName: crumb.current ? "folder-chooser-current" : ""
                    y: Kit.focusRingOutset
                    height: 28
                    leftPadding: Kit.spacingCompact
                    rightPadding: Kit.spacingCompact
                    text: crumb.modelData === "/" ? "/" : crumb.modelData.slice(crumb.modelData.lastIndexOf("/") + 1)
                    Accessible.name: crumb.modelData
                    onClicked: browser.folder = crumb.modelData
                    background: Rectangle {
                        radius: Kit.radiusInput
                        color: crumb.current ? AppPalette.accent : "transparent"
                    }
                    contentItem: Text {
                        text: crumb.text
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Kit.callout
                        font.weight: crumb.current ? Font.DemiBold : Font.Normal
                        color: crumb.current ? AppPalette.onAccent : AppPalette.text
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Kit.radiusPanel
            color: "transparent"
            border.color: AppPalette.border

            FocusRing {
                shown: list.activeFocus
                cornerRadius: Kit.radiusPanel
            }

            ListView {
                id: list
                objectName: "folder-chooser-list"
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                focus: true
                activeFocusOnTab: true
                model: browser.subfolders
                currentIndex: -1
                ScrollBar.vertical: KitScrollBar { label: qsTr("Folders") }
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Folders")
                Keys.onReturnPressed: {
                    if (browser.marked.length > 0)
                        browser.enter(browser.marked);
                }
                Keys.onUpPressed: list.moveMark(-1)
                Keys.onDownPressed: list.moveMark(1)

                function moveMark(step: int) {
                    const row = browser.moveMark(step);
                    if (row < 0)
                        return;
                    list.positionViewAtIndex(row, ListView.Contain);
                    // The keyboard stays on the list: say which folder is marked now.
                    KitAccessibility.announceCurrent(list.itemAtIndex(row));
                }

                delegate: Rectangle {
                    id: folderRow
                    required property string modelData
                    readonly property bool marked: browser.marked === folderRow.modelData
                    width: ListView.view.width
                    height: 30
                    color: folderRow.marked ? AppPalette.accent : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: folderRow.modelData
                    Accessible.selected: folderRow.marked

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Kit.spacingRegular
                        anchors.rightMargin: Kit.spacingRegular
                        spacing: Kit.spacingCompact
                        SymbolIcon {
                            symbol: "folder"
                            size: 14
                            color: folderRow.marked ? AppPalette.onAccent : AppPalette.accent
                        }
                        Text {
                            Layout.fillWidth: true
                            text: folderRow.modelData
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Kit.body
                            color: folderRow.marked ? AppPalette.onAccent : AppPalette.text
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: browser.marked = folderRow.marked ? "" : folderRow.modelData
                        onDoubleClicked: browser.enter(folderRow.modelData)
                    }
                }
            }

            Text {
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTr("No folders inside")
                textFormat: Text.PlainText
                font.pixelSize: Kit.callout
                color: AppPalette.secondaryText
            }
        }

        Text {
            objectName: "folder-chooser-chosen"
            Layout.fillWidth: true
            text: browser.chosenFolder
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            font.pixelSize: Kit.caption
            color: AppPalette.secondaryText
        }

        RowLayout {
            Layout.fillWidth: true
            BorderedButton {
                objectName: "folder-chooser-cancel"
                text: qsTr("Cancel")
                onClicked: chooser.reject()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                objectName: "folder-chooser-accept"
                text: chooser.acceptLabel
                prominent: true
                onClicked: chooser.accept()
            }
        }
    }
}
