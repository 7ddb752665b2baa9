pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The sheet of every download source, with a search field and a page of 100 sources at a time.
// Choosing a row tells the screen; only the close button and Escape close the sheet by themselves.
Sheet {
    id: picker
    objectName: "download-source-picker"

    required property DownloadsController downloads
    signal chosen(string sourceId)

    title: "All sources"
    description: "Choose where to look."
    width: 460
    height: 500
    padding: Kit.spacingWide
    anchors.centerIn: Overlay.overlay
    initialFocus: searchField
    onAboutToShow: picker.downloads.resetPicker()
    background: Rectangle {
        color: AppPalette.background
        radius: Kit.radiusSheet
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kit.spacingForm

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingNarrow
                KitText {
                    text: picker.title
                    font.pixelSize: Kit.title1
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                }
                KitText {
                    text: picker.description
                    font.pixelSize: Kit.callout
                    secondary: true
                }
            }
            // Holds the close button at the sheet's edge: the title's texts cap the row's width.
            Item {
                Layout.fillWidth: true
            }
            PressButton {
                objectName: "download-source-close"
                text: "Close sources"
                implicitWidth: 28
                implicitHeight: 28
                contentItem: SymbolIcon {
                    symbol: "xmark"
                    size: Kit.body
                    color: AppPalette.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: picker.close()
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: searchRow.implicitHeight + 24
            GlassBackground {
                anchors.fill: parent
                radius: Kit.radiusSheet
            }
            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.margins: Kit.spacingMedium
                spacing: Kit.spacingCozy
                SymbolIcon {
                    symbol: "magnifyingglass"
                    color: AppPalette.secondaryText
                }
                TextField {
                    id: searchField
                    objectName: "download-source-search"
                    Layout.fillWidth: true
                    placeholderText: "Find a website or app…"
                    Accessible.name: "Find a website or app"
                    background: null
                    color: AppPalette.text
                    placeholderTextColor: AppPalette.secondaryText
                    text: picker.downloads.pickerQuery
                    onTextEdited: picker.downloads.pickerQuery = searchField.text
                    Keys.onDownPressed: sourceList.forceActiveFocus()
                }
            }
        }

        // The list, and in its place when no source matches, a line that says so. The line and
        // the button below stand outside the list: Qt 6.4 never created this list's footer
        // ("Component is not ready"), so neither of them ever showed.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: sourceList
                objectName: "download-source-list"
                anchors.fill: parent
                clip: true
                spacing: Kit.spacingTight
                model: picker.downloads.pickerRows
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: "Sources"
                ScrollBar.vertical: KitScrollBar { label: "Sources" }
                // Chooses the source at the current index, read from the rows themselves: until
                // its next frame the list's current item can still be a row the filter removed.
                function chooseCurrent() {
                    const source = picker.downloads.pickerSourceAt(sourceList.currentIndex);
                    if (source !== "")
                        picker.chosen(source);
                }
                Keys.onReturnPressed: sourceList.chooseCurrent()
                Keys.onEnterPressed: sourceList.chooseCurrent()
                Keys.onSpacePressed: sourceList.chooseCurrent()

                delegate: PickerRow {}
            }

            KitText {
                id: emptyText
                objectName: "download-source-empty"
                anchors.top: parent.top
                anchors.topMargin: Kit.spacingWide
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: picker.downloads.pickerEmptyText !== ""
                text: picker.downloads.pickerEmptyText
                secondary: true
            }
        }

        Button {
            id: moreButton
            objectName: "download-source-load-more"
            Layout.alignment: Qt.AlignHCenter
            visible: picker.downloads.pickerHasMore
            text: "Load more sources"
            onClicked: picker.downloads.pickerLoadMore()
        }
    }

    component PickerRow: Item {
        id: pickerRow
        required property string sourceId
        required property string name
        required property string symbol
        required property string countText
        required property string figure
        required property bool selected
        required property int index

        objectName: "download-source-row-" + pickerRow.sourceId
        width: ListView.view ? ListView.view.width : 0
        implicitHeight: 54
        Accessible.role: Accessible.ListItem
        Accessible.name: pickerRow.name + ", " + pickerRow.countText
        Accessible.selected: pickerRow.selected
        Accessible.onPressAction: picker.chosen(pickerRow.sourceId)

        Rectangle {
            id: rowFace
            anchors.fill: parent
            radius: Kit.radiusSheet
            color: pickerRow.selected ? Kit.alpha(AppPalette.accent, 0.07) : "transparent"
            FocusRing {
                shown: pickerRow.ListView.isCurrentItem && sourceList.activeFocus
                cornerRadius: rowFace.radius
            }
            RowLayout {
                anchors.fill: parent
                anchors.margins: Kit.spacingRegular
                spacing: Kit.spacingMedium
                DownloadSourceBadge {
                    sourceId: pickerRow.sourceId
                    symbol: pickerRow.symbol
                    size: 34
                }
                KitText {
                    Layout.fillWidth: true
                    text: pickerRow.name
                    font.pixelSize: Kit.body
                    font.weight: Font.Medium
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                KitText {
                    text: pickerRow.figure
                    font.pixelSize: Kit.caption
                    secondary: true
                }
                SymbolIcon {
                    symbol: pickerRow.selected ? "checkmark.circle.fill" : "chevron.right"
                    size: Kit.footnote
                    color: pickerRow.selected ? AppPalette.accent : AppPalette.secondaryText
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: picker.chosen(pickerRow.sourceId)
        }
        HoverHandler {
            id: rowHover
        }
        PlainToolTip {
            text: pickerRow.name
            visible: rowHover.hovered
        }
    }
}
