pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The downloads menu that drops from the tray icon: the brand with the settings button, Quick
// Search with its hot key, the ten newest downloads (a click opens one, the folder button shows it
// in Files, a drag carries it into another application), and the main window, pause and quit.
// It hides when it loses the focus and before any command that leads elsewhere.
Window {
    id: menu
    objectName: "tray-menu"
    required property TrayIcon tray
    property DownloadsMenu downloads: null

    readonly property var rows: menu.downloads ? menu.downloads.downloads : []
    readonly property bool loading: menu.downloads ? menu.downloads.isLoading : false

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 358
    height: column.implicitHeight
    color: AppPalette.surface
    title: "Tamrel"

    onActiveChanged: {
        if (!menu.active)
            menu.hide();
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: AppPalette.border
        border.width: 1
        z: 1
    }

    ColumnLayout {
        id: column
        width: menu.width
        spacing: 0

        // The brand and the settings button.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Kit.spacingMedium
            spacing: Kit.spacingCompact
            BrandMark {
                size: 25
            }
            KitText {
                text: "Tamrel"
                font.pixelSize: Kit.headline
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            PressButton {
                id: settingsButton
                objectName: "tray-settings"
                text: "Open settings"
                contentItem: SymbolIcon {
                    symbol: "gearshape"
                    color: AppPalette.secondaryText
                }
                onClicked: menu.downloads ? menu.downloads.openSettings() : menu.tray.openMain()
            }
        }

        PressButton {
            id: searchButton
            objectName: "menu-quick-search"
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingMedium
            Layout.rightMargin: Kit.spacingMedium
            text: "Search your files"
            focusRadius: Kit.radiusField
            background: Rectangle {
                radius: Kit.radiusField
                color: Kit.alpha(AppPalette.accent, 0.09)
            }
            contentItem: RowLayout {
                spacing: Kit.spacingCompact
                SymbolIcon {
                    Layout.leftMargin: Kit.spacingRegular
                    symbol: "magnifyingglass"
                    color: AppPalette.accent
                }
                KitText {
                    Layout.topMargin: Kit.spacingCompact
                    Layout.bottomMargin: Kit.spacingCompact
                    text: "Search your files"
                }
                Item {
                    Layout.fillWidth: true
                }
                KitText {
                    objectName: "tray-hot-key-hint"
                    Layout.rightMargin: Kit.spacingRegular
                    text: menu.downloads ? menu.downloads.hotKeyHint : ""
                    font.pixelSize: Kit.caption
                    secondary: true
                }
            }
            onClicked: menu.tray.search()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingMedium
            Layout.rightMargin: Kit.spacingMedium
            Layout.topMargin: Kit.spacingMedium
            KitText {
                text: "Latest downloads"
                font.pixelSize: Kit.callout
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
            }
            Item {
                Layout.fillWidth: true
            }
            BusyIndicator {
                visible: menu.loading
                running: menu.loading
                implicitWidth: 16
                implicitHeight: 16
                Accessible.name: "Finding your downloads"
            }
            KitText {
                objectName: "tray-download-count"
                visible: !menu.loading
                text: String(menu.rows.length)
                font.pixelSize: Kit.caption
                secondary: true
            }
        }
        KitText {
            Layout.leftMargin: Kit.spacingMedium
            Layout.bottomMargin: Kit.spacingSmall
            text: "Drag a file into another app."
            font.pixelSize: Kit.caption
            secondary: true
        }

        // Nothing to list yet.
        ColumnLayout {
            objectName: "tray-downloads-empty"
            visible: menu.rows.length === 0
            Layout.fillWidth: true
            Layout.margins: Kit.spacingMedium
            spacing: Kit.spacingSmall
            SymbolIcon {
                Layout.alignment: Qt.AlignHCenter
                symbol: "arrow.down.circle"
                size: Kit.symbolMessage
                color: AppPalette.accent
            }
            KitText {
                objectName: "tray-downloads-empty-title"
                Layout.alignment: Qt.AlignHCenter
                text: menu.loading ? "Finding your downloads…" : "No downloads to show yet"
                font.pixelSize: Kit.callout
                font.weight: Font.Medium
            }
            KitText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Connect Downloads in Tamrel to keep your recent files here."
                font.pixelSize: Kit.caption
                secondary: true
            }
            BorderedButton {
                objectName: "tray-empty-open-main"
                Layout.alignment: Qt.AlignHCenter
                text: "Open Tamrel"
                onClicked: menu.downloads ? menu.downloads.openMain() : menu.tray.openMain()
            }
        }

        ListView {
            id: list
            objectName: "tray-downloads"
            visible: menu.rows.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(460, list.contentHeight)
            clip: true
            spacing: 1
            model: menu.rows
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Latest downloads"
            ScrollBar.vertical: KitScrollBar {
                label: "Latest downloads"
                policy: ScrollBar.AsNeeded
            }
            // The row's data, not the delegate: a cast to a type of this file is null in Qt 6.4.
            function openCurrent() {
                const row = list.currentIndex >= 0 ? menu.rows[list.currentIndex] : null;
                if (row && menu.downloads)
                    menu.downloads.open(row.path);
            }
            Keys.onReturnPressed: list.openCurrent()
            Keys.onEnterPressed: list.openCurrent()

            delegate: DownloadLine {}
        }

        KitText {
            objectName: "tray-action-error"
            visible: text !== ""
            Layout.fillWidth: true
            Layout.margins: Kit.spacingMedium
            wrapMode: Text.Wrap
            text: menu.downloads ? menu.downloads.actionError : ""
            font.pixelSize: Kit.caption
            secondary: true
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: Kit.spacingSmall
            implicitHeight: 1
            color: AppPalette.border
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Kit.spacingMedium
            TrayLink {
                objectName: "tray-open-main"
                text: "Open Tamrel"
                onClicked: menu.tray.openMain()
            }
            Item {
                Layout.fillWidth: true
            }
            TrayLink {
                objectName: "tray-pause"
                visible: menu.downloads !== null
                // No indexing to pause while another Tamrel holds the library.
                enabled: !UnavailableLibrary.waiting
                text: menu.downloads && menu.downloads.isPaused ? "Resume scan" : "Pause scan"
                onClicked: menu.downloads.togglePause()
            }
            TrayLink {
                objectName: "tray-quit"
                text: "Quit"
                onClicked: menu.tray.quit()
            }
        }
    }

    component TrayLink: PressButton {
        id: link
        contentItem: KitText {
            text: link.text
            font.pixelSize: Kit.caption
            color: AppPalette.accent
        }
    }

    component DownloadLine: Item {
        id: line
        required property var modelData
        required property int index
        readonly property string path: line.modelData.path

        objectName: "menu-download-" + line.path
        width: ListView.view ? ListView.view.width : 0
        implicitHeight: 48
        Accessible.role: Accessible.ListItem
        Accessible.name: line.modelData.name
        Accessible.onPressAction: menu.downloads.open(line.path)

        Rectangle {
            anchors.fill: parent
            color: area.containsMouse || (line.ListView.isCurrentItem && list.activeFocus)
                   ? Kit.alpha(AppPalette.accent, 0.08) : "transparent"
        }

        FocusRing {
            shown: line.ListView.isCurrentItem && list.activeFocus
            cornerRadius: 0
            anchors.margins: Kit.focusRingWidth
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property point pressedAt
            property bool dragged: false
            onPressed: mouse => {
                area.pressedAt = Qt.point(mouse.x, mouse.y);
                area.dragged = false;
            }
            onPositionChanged: mouse => {
                if (area.pressed && !area.dragged
                        && Math.abs(mouse.x - area.pressedAt.x) + Math.abs(mouse.y - area.pressedAt.y) > 8) {
                    area.dragged = true;
                    menu.downloads.drag(line.path, line);
                }
            }
            onClicked: mouse => {
                if (area.dragged)
                    return;
                if (mouse.button === Qt.RightButton)
                    lineMenu.popup();
                else
                    menu.downloads.open(line.path);
            }
        }

        Menu {
            id: lineMenu
            PlainMenuItem {
                text: "Open"
                onTriggered: menu.downloads.open(line.path)
            }
            PlainMenuItem {
                text: "Show in Files"
                onTriggered: menu.downloads.reveal(line.path)
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Kit.spacingMedium
            anchors.rightMargin: Kit.spacingMedium
            spacing: Kit.spacingCompact
            FileThumbnail {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                path: line.path
                modifiedAt: line.modelData.modifiedAt
                byteCount: line.modelData.byteCount
                symbol: line.modelData.symbol
                size: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                KitText {
                    Layout.fillWidth: true
                    text: line.modelData.name
                    font.pixelSize: Kit.callout
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                KitText {
                    Layout.fillWidth: true
                    text: line.modelData.ageText
                    font.pixelSize: Kit.caption2
                    secondary: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            PressButton {
                id: revealButton
                objectName: "menu-reveal-" + line.path
                Layout.leftMargin: Kit.spacingHairline
                text: "Show " + line.modelData.name + " in Files"
                contentItem: SymbolIcon {
                    symbol: "folder"
                    size: Kit.caption
                    color: AppPalette.secondaryText
                }
                PlainToolTip {
                    text: "Show in Files"
                    visible: revealButton.hovered
                }
                onClicked: menu.downloads.reveal(line.path)
            }
        }
    }
}
