import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel

ApplicationWindow {
    id: window
    objectName: "tamrel-main-window"
    title: "Tamrel"
    width: 1400
    height: 880
    minimumWidth: 900
    minimumHeight: 620
    visible: true
    color: AppPalette.background

    readonly property AppModel model: AppContext.model
    readonly property int section: window.model ? window.model.section : 0

    // Controls take the theme's colours: selection and prominent controls use the accent.
    palette.window: AppPalette.background
    palette.windowText: AppPalette.text
    palette.base: AppPalette.surface
    palette.text: AppPalette.text
    palette.button: AppPalette.surface
    palette.buttonText: AppPalette.text
    palette.highlight: AppPalette.accent
    palette.highlightedText: AppPalette.onAccent
    palette.mid: AppPalette.border
    palette.placeholderText: AppPalette.secondaryText

    SplitView {
        id: split
        objectName: "main-split"
        anchors.fill: parent

        handle: Rectangle {
            implicitWidth: 1
            color: AppPalette.border
        }

        Sidebar {
            SplitView.minimumWidth: 205
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 250
        }

        Item {
            id: detail
            objectName: "detail-column"
            SplitView.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                HeaderBar {
                    Layout.fillWidth: true
                }

                // One page at a time, made afresh on every change of section, never kept hidden.
                Loader {
                    id: page
                    objectName: "section-page"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    Layout.minimumHeight: 0
                    active: false

                    function show(section: int) {
                        page.active = false;
                        page.source = SectionPages.pageUrl(section);
                        page.active = true;
                    }

                    Component.onCompleted: page.show(window.section)
                }
            }
        }
    }

    onSectionChanged: page.show(window.section)
}
