import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The bar above every page: back to home, the global search field, the library's size in wide
// windows and the button that connects the home folder. A new search text from anywhere moves to
// the library (HeaderController watches it).
Item {
    id: header
    objectName: "header-bar"

    // The width of the window's content area: the thresholds below follow the window, not the
    // detail column.
    property real windowWidth: header.Window.window ? header.Window.window.width : header.width
    readonly property AppModel model: AppContext.model
    // The search text, shown only in the library, the one page that applies it.
    readonly property string query: header.model && controller.showsSearchText ? header.model.query : ""

    function focusSearch() {
        field.forceActiveFocus(Qt.OtherFocusReason);
    }

    // Whether the search field is changing the section now (typing moves to the library, and so
    // does Return): the keyboard stays in the field, where the user goes on typing.
    property bool choosing: false
    function choosingSection(): bool {
        return header.choosing;
    }

    implicitHeight: row.implicitHeight + 26

    HeaderController {
        id: controller
        model: header.model
    }

    Shortcut {
        sequence: "Ctrl+["
        enabled: !controller.atHome
        onActivated: controller.returnHome()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Kit.spacingPage
        anchors.rightMargin: Kit.spacingPage
        anchors.topMargin: Kit.spacingGutter
        anchors.bottomMargin: Kit.spacingGutter
        spacing: Kit.spacingRoomy

        GlassButton {
            id: back
            objectName: "back-to-home"
            symbol: controller.atHome ? "house" : "chevron.left"
            text: "Home"
            showsText: !controller.atHome && header.windowWidth >= 1200
            radius: Kit.radiusGlass
            enabled: !controller.atHome
            Layout.minimumWidth: 18
            Accessible.name: "Back to Home"
            ToolTip.visible: back.hovered
            ToolTip.text: "Back to Home (Ctrl+[)"
            onClicked: controller.returnHome()
        }

        Item {
            id: search
            objectName: "global-search-box"
            Layout.fillWidth: true
            Layout.minimumWidth: 150
            Layout.maximumWidth: 500
            Layout.preferredWidth: 500
            implicitHeight: searchRow.implicitHeight + 20

            GlassBackground {
                anchors.fill: parent
                radius: Kit.radiusCard
            }
            // The field draws no frame of its own: the ring goes round the whole box.
            FocusRing {
                objectName: "global-search-ring"
                shown: field.activeFocus
                cornerRadius: Kit.radiusCard
            }

            // The whole box is the field to the pointer: a click on the magnifier or beside the
            // text puts the keyboard in the field (the field takes clicks on itself).
            MouseArea {
                objectName: "global-search-box-area"
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onPressed: header.focusSearch()
            }

            RowLayout {
                id: searchRow
                anchors.fill: parent
                anchors.leftMargin: Kit.spacingSection
                anchors.rightMargin: Kit.spacingMedium
                spacing: Kit.spacingCozy

                SymbolIcon {
                    objectName: "global-search-symbol"
                    symbol: "magnifyingglass"
                    size: 14
                    color: AppPalette.secondaryText
                }
                TextField {
                    id: field
                    objectName: "global-search"
                    Layout.fillWidth: true
                    text: header.query
                    placeholderText: "Find a file. Try “invoice” or “holiday photos”"
                    placeholderTextColor: AppPalette.secondaryText
                    color: AppPalette.text
                    selectionColor: Kit.alpha(AppPalette.accent, 0.35)
                    selectedTextColor: AppPalette.text
                    font.pixelSize: Kit.body
                    padding: 0
                    background: null
                    Accessible.name: "Find a file"
                    onTextEdited: {
                        if (!header.model)
                            return;
                        header.choosing = true;
                        header.model.query = field.text;
                        header.choosing = false;
                    }
                    onAccepted: {
                        header.choosing = true;
                        controller.submitSearch();
                        header.choosing = false;
                    }
                }
                // The key hint and the clear button share one place of the larger one's size, so
                // the field keeps its height when typing starts.
                Item {
                    objectName: "search-trailing"
                    implicitWidth: Math.max(keyHint.implicitWidth, clear.implicitWidth)
                    implicitHeight: Math.max(keyHint.implicitHeight, clear.implicitHeight)

                    Rectangle {
                        id: keyHint
                        objectName: "search-key-hint"
                        anchors.centerIn: parent
                        visible: header.query.length === 0
                        implicitWidth: hint.implicitWidth + 12
                        implicitHeight: hint.implicitHeight + 8
                        radius: Kit.radiusHint
                        color: Kit.alpha(Kit.quaternary, 0.6)
                        KitText {
                            id: hint
                            anchors.centerIn: parent
                            text: "Ctrl+K"
                            textFormat: Text.PlainText
                            font.pixelSize: Kit.caption2
                            font.family: "monospace"
                            color: AppPalette.secondaryText
                        }
                    }
                    PressButton {
                        id: clear
                        objectName: "clear-search"
                        anchors.centerIn: parent
                        visible: header.query.length > 0
                        text: "Clear search"
                        onClicked: controller.clearSearch()
                        contentItem: SymbolIcon {
                            symbol: "xmark.circle.fill"
                            size: 14
                            color: Kit.tertiary
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        Row {
            objectName: "library-size"
            visible: header.windowWidth >= 1250
            spacing: Kit.spacingSmall
            KitText {
                text: "Your files"
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                color: AppPalette.secondaryText
            }
            KitText {
                objectName: "library-size-value"
                text: controller.librarySize
                textFormat: Text.PlainText
                font.pixelSize: Kit.caption
                font.weight: Font.Medium
                color: AppPalette.text
            }
        }

        PressButton {
            id: connect
            objectName: "connect-mac-header"
            text: "Connect your computer"
            // A folder connected while another Tamrel holds the data folder could not be kept.
            enabled: !UnavailableLibrary.waiting
            leftPadding: Kit.spacingRoomy
            rightPadding: Kit.spacingRoomy
            topPadding: Kit.spacingRegular
            bottomPadding: Kit.spacingRegular
            ToolTip.visible: connect.hovered
            ToolTip.text: "Connect your personal folders"
            onClicked: controller.connectHome()

            background: GlassBackground {
                radius: Kit.radiusCard
                prominent: true
            }
            contentItem: Row {
                spacing: Kit.spacingCompact
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "desktopcomputer"
                    size: 14
                    color: AppPalette.onAccent
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: connect.text
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    font.weight: Font.DemiBold
                    color: AppPalette.onAccent
                }
                SymbolIcon {
                    objectName: "connect-arrow"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: header.windowWidth >= 1250
                    symbol: "arrow.up.right"
                    size: 9
                    semibold: true
                    color: AppPalette.onAccent
                }
            }
        }
    }
}
