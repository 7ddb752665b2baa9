import QtQuick
import QtQuick.Layouts
import Tamrel

// The small window that drops from the tray icon. It closes when it loses the focus.
Window {
    id: menu
    objectName: "tray-menu"
    required property TrayIcon tray

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: 240
    height: column.implicitHeight + 16
    color: AppPalette.background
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
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Kit.spacingCompact
        spacing: Kit.spacingHairline

        Row {
            Layout.margins: Kit.spacingSmall
            spacing: Kit.spacingCompact
            BrandMark {
                size: 25
                anchors.verticalCenter: parent.verticalCenter
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Tamrel"
                textFormat: Text.PlainText
                font.pixelSize: Kit.headline
                font.weight: Font.DemiBold
                color: AppPalette.text
            }
        }

        TrayMenuItem {
            objectName: "tray-open-main"
            Layout.fillWidth: true
            symbol: "macwindow"
            text: "Open Tamrel"
            onClicked: menu.tray.openMain()
        }
        TrayMenuItem {
            objectName: "tray-search"
            Layout.fillWidth: true
            symbol: "magnifyingglass"
            text: "Search your files"
            onClicked: menu.tray.search()
        }
        TrayMenuItem {
            objectName: "tray-quit"
            Layout.fillWidth: true
            symbol: "power"
            text: "Quit"
            onClicked: menu.tray.quit()
        }
    }
}
