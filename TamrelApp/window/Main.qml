import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tamrel

ApplicationWindow {
    id: window
    objectName: "tamrel-main-window"
    title: "Tamrel"
    // The preferred and minimum sizes, never larger than the screen's free area (a small screen
    // at a large scale factor has fewer logical pixels than the layouts were drawn for).
    readonly property int freeWidth: Math.min(Screen.width, Screen.desktopAvailableWidth)
    readonly property int freeHeight: Math.min(Screen.height, Screen.desktopAvailableHeight)
    width: Math.min(1400, window.freeWidth)
    height: Math.min(880, window.freeHeight)
    minimumWidth: Math.min(900, window.freeWidth)
    minimumHeight: Math.min(620, window.freeHeight)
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
    // Highlighted (prominent) buttons fill with these.
    palette.dark: AppPalette.accent
    palette.brightText: AppPalette.onAccent
    palette.placeholderText: AppPalette.secondaryText
    // The rest of the roles the controls draw with, from the theme too: alternate table rows,
    // switch tracks, pressed handles and tool tips never fall back to the desktop's light colours.
    palette.alternateBase: window.surfaceTinted(0.04)
    palette.light: window.surfaceTinted(0.08)
    palette.midlight: window.surfaceTinted(0.2)
    palette.toolTipBase: AppPalette.surface
    palette.toolTipText: AppPalette.text
    palette.link: AppPalette.accent

    // The surface with a little of the text colour mixed in: the same contrast in light and dark.
    function surfaceTinted(amount: real): color {
        return Qt.tint(AppPalette.surface,
                       Kit.alpha(AppPalette.text, amount));
    }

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

            WorkspaceBackground {
                anchors.fill: parent
            }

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

    // Linux has no application menu: settings and quitting live in File.
    menuBar: MenuBar {
        id: bar
        objectName: "menu-bar"
        Accessible.name: "Menu bar"

        // A menu title reads by its title.
        delegate: MenuBarItem {
            id: menuTitle
            Accessible.name: menuTitle.text
        }

        Menu {
            id: fileMenu
            objectName: "file-menu"
            title: "File"
            onClosed: window.restoreFocus()

            Action {
                objectName: "connect-computer"
                text: "Connect Your Computer\u2026"
                onTriggered: ShellCommands.connectComputer()
            }
            Action {
                objectName: "add-folder"
                text: "Add Folder\u2026"
                shortcut: "Ctrl+Shift+O"
                onTriggered: ShellCommands.addFolder()
            }
            MenuSeparator {}
            // Their shortcuts are application-wide (below), so they also work over Quick Search.
            Action {
                objectName: "quick-search"
                text: "Quick Search"
                onTriggered: ShellCommands.quickSearch()
            }
            Action {
                objectName: "search-library"
                text: "Search Library"
                onTriggered: ShellCommands.quickSearch()
            }
            MenuSeparator {}
            Action {
                objectName: "refresh-index"
                text: "Refresh Index"
                shortcut: "Ctrl+Shift+R"
                onTriggered: ShellCommands.refreshIndex()
            }
            Action {
                objectName: "pause-indexing"
                text: ShellCommands.pauseLabel
                onTriggered: ShellCommands.togglePause()
            }
            MenuSeparator {}
            Action {
                objectName: "open-settings"
                text: "Settings\u2026"
                shortcut: "Ctrl+,"
                onTriggered: ShellCommands.openSettings()
            }
            Action {
                objectName: "quit"
                text: "Quit"
                shortcut: "Ctrl+Q"
                onTriggered: ShellCommands.quit()
            }
        }

        Menu {
            id: navigateMenu
            objectName: "navigate-menu"
            title: "Navigate"
            onClosed: window.restoreFocus()

            Action {
                objectName: "navigate-overview"
                text: "Overview"
                shortcut: "Ctrl+1"
                onTriggered: ShellCommands.navigate(SectionPages.valueOf("overview"))
            }
            Action {
                objectName: "navigate-files"
                text: "All Files"
                shortcut: "Ctrl+2"
                onTriggered: ShellCommands.navigate(SectionPages.valueOf("files"))
            }
            Action {
                objectName: "navigate-spaces"
                text: "Project Spaces"
                shortcut: "Ctrl+3"
                onTriggered: ShellCommands.navigate(SectionPages.valueOf("spaces"))
            }
            Action {
                objectName: "navigate-timeline"
                text: "Timeline"
                shortcut: "Ctrl+4"
                onTriggered: ShellCommands.navigate(SectionPages.valueOf("timeline"))
            }
            Action {
                objectName: "navigate-vault"
                text: "Vault"
                shortcut: "Ctrl+5"
                onTriggered: ShellCommands.navigate(SectionPages.valueOf("vault"))
            }
        }
    }

    // The menu bar from the keyboard: Alt and a title's first letter opens that menu, F10 the
    // first; the arrows move between menus and Escape gives the focus back.
    property Item focusBeforeMenu: null

    function openMenu(index: int) {
        const title = bar.itemAt(index);
        const menu = bar.menuAt(index);
        if (!title || !menu)
            return;
        if (!fileMenu.opened && !navigateMenu.opened)
            window.focusBeforeMenu = window.activeFocusItem;
        menu.popup(title, 0, title.height);
    }

    function restoreFocus() {
        if (fileMenu.opened || navigateMenu.opened)
            return;
        const target = window.focusBeforeMenu;
        window.focusBeforeMenu = null;
        if (target && target.visible)
            target.forceActiveFocus();
    }

    Shortcut {
        objectName: "menu-bar-file-shortcut"
        sequences: ["Alt+F", "F10"]
        onActivated: window.openMenu(0)
    }
    Shortcut {
        objectName: "menu-bar-navigate-shortcut"
        sequence: "Alt+N"
        onActivated: window.openMenu(1)
    }

    Shortcut {
        objectName: "quick-search-shortcut"
        sequences: ["Ctrl+K", "Ctrl+F"]
        context: Qt.ApplicationShortcut
        onActivated: ShellCommands.quickSearch()
    }

    PlanReview {
        id: planReview
        model: window.model
    }

    ActionReviewSheet {
        review: planReview
    }

    ErrorAlertState {
        id: errorState
        model: window.model
    }

    ErrorAlert {
        alertState: errorState
    }
}
