// The design kit's pieces side by side (tamrel-bench screens, scene design-kit).
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

Window {
    width: 900
    height: 640
    color: AppPalette.background

    WorkspaceBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 22

        SectionHeading {
            title: "Design kit"
            subtitle: "Cards, glass controls and the small shared views."
        }
        RowLayout {
            spacing: 10
            StatusPill { title: "On this computer"; symbol: "lock.shield" }
            StatusPill { title: "Indexed"; symbol: "sparkles" }
        }
        RowLayout {
            spacing: 16
            GlassButton { text: "Glass"; symbol: "house" }
            GlassButton { text: "Disabled"; symbol: "house"; enabled: false }
            GlassButton { text: "Prominent"; symbol: "desktopcomputer"; prominent: true; radius: 20 }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Surface {
                Layout.preferredWidth: 380
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "A surface: 24 points of padding on a card of radius 20."
                    textFormat: Text.PlainText
                    color: AppPalette.text
                    font.pixelSize: 13
                }
            }
            CardBackground {
                Layout.preferredWidth: 180
                Layout.preferredHeight: 90
                radius: 18
            }
        }
        EmptyLibraryState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: "Nothing here yet"
            message: "Connect a folder and its files show up here, searchable by name and by the words inside them."
            symbol: "doc.text.magnifyingglass"
        }
    }
}
