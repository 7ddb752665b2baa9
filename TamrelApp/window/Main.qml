import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tamrel
import Tamrel.kit
import Tamrel.views

ApplicationWindow {
    id: window
    objectName: "tamrel-main-window"
    title: "Tamrel"
    // The preferred and minimum sizes, never larger than the screen's free area (a small screen
    // at a large scale factor has fewer logical pixels than the layouts were drawn for), less the
    // room the window manager's title bar and borders take around the window.
    readonly property int frameRoomWidth: 16
    readonly property int frameRoomHeight: 48
    readonly property int freeWidth: Math.min(Screen.width, Screen.desktopAvailableWidth)
                                     - window.frameRoomWidth
    readonly property int freeHeight: Math.min(Screen.height, Screen.desktopAvailableHeight)
                                      - window.frameRoomHeight
    width: Math.min(1400, window.freeWidth)
    height: Math.min(880, window.freeHeight)
    minimumWidth: Math.min(900, window.freeWidth)
    minimumHeight: Math.min(620, window.freeHeight)
    visible: true
    color: AppPalette.background

    readonly property AppModel model: AppContext.model
    // Made with the window, so that it sees the first click of a double-click that changes the page.
    readonly property QtObject doubleClicks: DoubleClicks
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

        // The sidebar, the header and then the page are made one after the other once the
        // window's first frame is out: a start shows the window in its colours at once, and its
        // columns fill in right after, instead of a window that shows nothing until all of it is
        // built.
        Item {
            id: sidebar
            objectName: "sidebar-column"
            implicitWidth: 220
            SplitView.minimumWidth: 205
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 250

            // Gives the keyboard to the entry of the current section; false when no entry of it
            // shows (or the sidebar is not made yet).
            function focusCurrentEntry(): bool {
                sidebar.focusedEntry = window.callResult(sidebarLoader.item, "focusCurrentEntry") as Item;
                return sidebar.focusedEntry !== null;
            }
            // The entry it gave the keyboard to last.
            property Item focusedEntry: null

            // The column's colour until the sidebar, which draws its own, is there.
            ChromeBackground {
                anchors.fill: parent
                sidebar: true
                visible: sidebarLoader.status !== Loader.Ready
            }
            Loader {
                id: sidebarLoader
                anchors.fill: parent
                active: window.firstFrameShown
                asynchronous: true
                source: "Sidebar.qml"
                onLoaded: {
                    headerLoader.active = true;
                    focusCheck.restart();
                }
            }
        }

        Item {
            id: detail
            objectName: "detail-column"
            SplitView.fillWidth: true

            WorkspaceBackground {
                anchors.fill: parent
                glowing: window.firstFrameShown
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    id: header
                    Layout.fillWidth: true
                    implicitHeight: headerLoader.implicitHeight

                    // Whether the header was there to take the keyboard.
                    function focusSearch(): bool {
                        return window.callMade(headerLoader.item, "focusSearch");
                    }

                    Loader {
                        id: headerLoader
                        anchors.fill: parent
                        active: false
                        asynchronous: true
                        source: "HeaderBar.qml"
                        onLoaded: {
                            // A section shown meanwhile (a file handed over at start) has its page.
                            if (!page.active)
                                page.show(window.section, true);
                            focusCheck.restart();
                        }
                    }
                }

                // One page at a time, made afresh on every change of section, never kept hidden;
                // a change of section replaces the page at once.
                Loader {
                    id: page
                    objectName: "section-page"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    Layout.minimumHeight: 0
                    active: false
                    // The section the page was made for: until the page of a new section
                    // replaces it (the moment after the change), it is the page the user leaves.
                    property int section: -1

                    function show(section: int, starting: bool) {
                        page.active = false;
                        page.asynchronous = starting;
                        page.section = section;
                        page.source = SectionPages.pageUrl(section);
                        page.active = true;
                    }

                    onLoaded: window.listenForArrival()
                }
            }
        }
    }

    onSectionChanged: {
        window.pageHeldFocus = false;
        // The sidebar and the header's search field keep the keyboard for the sections they
        // choose: the user goes on choosing or typing there. Any other way in (a command and its
        // keys, a control of the page, Quick Search) hands it to the new page. The section the
        // window starts on is no change: the keyboard starts in the sidebar.
        window.keyboardToPage = page.active
                                && !window.callMade(sidebarLoader.item, "choosingSection")
                                && !window.callMade(headerLoader.item, "choosingSection");
        window.arrivalParking = window.lastHolder;
        // A window in the back holds no focus, but gives it back to the control that held it
        // last as it comes forward (Quick Search shows a file from another page).
        const holder = window.activeFocusItem ? window.activeFocusItem : window.lastHolder;
        if (holder && window.holds(page, holder))
            pageHandover.restart();
        else
            page.show(window.section, false);
    }
    // A control that goes with its page hands the keyboard to the sidebar's entry, before the page
    // that holds it goes: else a nameless container would hold it in between, and a screen reader
    // would say so. The sidebar's rows follow the section later in the same turn of events, so the
    // page waits for them. The new page takes it from there when it can.
    Timer {
        id: pageHandover
        interval: 0
        onTriggered: {
            window.parkOnSidebar();
            page.show(window.section, false);
            window.placeKeyboardOnArrival(false);
        }
    }

    // Calls `name()` on what a loader made from its file, looked up by name: naming the type
    // here would have the window load that file, and all it uses, with its own. Whether there was
    // such a function and it did not answer false.
    function callMade(made: QtObject, name: string): bool {
        const method = made ? made[name] : undefined;
        return typeof method === "function" && method.call(made) !== false;
    }
    // What `name()` answers, looked up the same way; null without such a function.
    function callResult(made: QtObject, name: string): var {
        const method = made ? made[name] : undefined;
        return typeof method === "function" ? method.call(made) : null;
    }
    // A page that places a keyboard it lost itself has `placeLostFocus(): bool` (pages are of
    // many types); whether it placed it.
    function pagePlacesFocus(): bool {
        return window.callMade(page.item, "placeLostFocus");
    }
    // A sheet asks as it closes over the control it gives the keyboard back to, gone meanwhile (a
    // file it moved to the Trash): the page that held the keyboard places it before the sheet
    // hands it to the window's nameless content.
    function placeLostFocusInPage(): bool {
        if (window.placeKeyboardOnArrival(true))
            return true;
        return window.pageHeldFocus && window.pagePlacesFocus();
    }

    // The keyboard arrives on a page shown from elsewhere (see onSectionChanged), and on the
    // file Quick Search shows in the library (Ctrl+Return, or its menu's Inspect and Trash review),
    // wherever the keyboard was when the window went to the back: on the page's list of files, on
    // the file the page shows, else its first control. The window places it as it comes forward,
    // once the page's list is there; a review sheet open over the page keeps it until it closes,
    // and then gives it to the list. The wish ends as the keyboard goes anywhere else (the user
    // moved it, or the page placed it itself), at the next section and as the first review
    // closes.
    property bool keyboardToPage: false
    // Where the keyboard waits meanwhile: where the change found it, or the sidebar's entry.
    property Item arrivalParking: null
    // The control that held the keyboard last, where the window gives it back as it comes
    // forward (an inactive window's focus holds nothing).
    property Item lastHolder: null
    property bool parking: false
    Connections {
        target: ShellCommands
        function onFileShownInLibrary() {
            window.keyboardToPage = true;
            window.arrivalParking = window.lastHolder;
            arrivalPlacement.restart();
        }
        // A Navigate command hands the keyboard to the page it shows, also when the section
        // stays (All Files over a search); a section it changed has asked for that already.
        function onNavigated() {
            if (window.keyboardToPage)
                return;
            window.keyboardToPage = true;
            window.arrivalParking = window.lastHolder;
            arrivalPlacement.restart();
        }
    }
    // Once the current turn of events settles: the window that comes forward gives the keyboard
    // back to where it was first.
    Timer {
        id: arrivalPlacement
        interval: 0
        onTriggered: window.placeKeyboardOnArrival(false)
    }
    // The page is made a moment after the section changes, and its files listed later still on a
    // large library or a busy machine: a page with a list of files tells when what it offers
    // changed (`arrivalChanged()`), and the window tries again then.
    function listenForArrival() {
        const signalName = "arrivalChanged";
        const changed = page.item ? page.item[signalName] : undefined;
        if (changed && typeof changed.connect === "function")
            changed.connect(window.pageArrivalChanged);
        if (window.keyboardToPage)
            arrivalPlacement.restart();
    }
    function pageArrivalChanged() {
        if (window.keyboardToPage)
            arrivalPlacement.restart();
    }
    // The sidebar's entry of the section takes the keyboard for the page, which may take it on;
    // the header's search field where the sidebar shows no entry of it.
    function parkOnSidebar(): bool {
        window.parking = true;
        const onEntry = sidebar.focusCurrentEntry();
        const parked = onEntry || header.focusSearch();
        window.parking = false;
        if (parked)
            window.arrivalParking = onEntry ? sidebar.focusedEntry : window.activeFocusItem;
        return parked;
    }
    // A page with a list of files offers it (`arrivalList(): Item`, looked up by name: pages are
    // of many types), null while it has none to give, and says whether it knows what it shows
    // (`arrivalSettled(): bool`): without a list then, the keyboard goes to its first control.
    // A page without a list that learns what it shows after it is made (the vault's state) says
    // so too, and its first control takes the keyboard once it does. A page that offers neither
    // has its first control take it at once. A sheet open over the page keeps
    // the keyboard, unless it is the sheet that closes: that one gives it to the list as it
    // stands (the file shown may have gone to the Trash).
    function placeKeyboardOnArrival(sheetClosing: bool): bool {
        const made = page.item;
        // A control of the page the user leaves that hides as the way in lets go of the selection
        // (the details of a file) asks before that page is replaced: the keyboard waits for the new
        // one.
        if (!window.keyboardToPage || !window.active || !made || page.section !== window.section)
            return false;
        if (!sheetClosing && window.openSheet())
            return false;
        const listName = "arrivalList";
        const offer = made[listName];
        const offers = typeof offer === "function";
        const list = offers ? offer.call(made) as Item : null;
        if (list) {
            window.keyboardToPage = false;
            list.forceActiveFocus(Qt.TabFocusReason);
            return true;
        }
        if (sheetClosing && window.pagePlacesFocus()) {
            window.keyboardToPage = false;
            return true;
        }
        const settledName = "arrivalSettled";
        if ((offers || typeof made[settledName] === "function")
                && !window.callMade(made, settledName))
            return false;
        window.keyboardToPage = false;
        return window.enterRegion(page);
    }

    // Whether `holder` is no control: nothing, a control that hid, the window's root and content
    // (a popup that closes hands them the keyboard for a moment) or the page's loader (focus
    // scopes keep it when their focused control goes).
    function holdsNothing(holder: Item): bool {
        return !holder || !holder.parent || !holder.visible || holder === window.contentItem
               || holder === page;
    }

    // The keyboard is never nowhere: it starts on the sidebar's entry of the current section (on
    // the header's search field when the sidebar shows none), and goes back there whenever nothing
    // holds it, as when the first-run folder chooser closes or the focused control goes away or
    // hides (a hidden control keeps the keyboard in Qt Quick, where no one can see or reach it).
    // A control of the page that goes away after an action (the Trash button of a selection that
    // went to the Trash) leaves the keyboard to the page, which knows what comes next there, else
    // on the page's first control.
    function focusStart() {
        if (!window.active || !window.holdsNothing(window.activeFocusItem))
            return;
        // A sheet that opened while the window was in the back (a review Quick Search asked for)
        // has the keyboard as the window comes forward, not the controls behind it.
        const sheet = window.openSheet();
        if (sheet) {
            sheet.forceActiveFocus(Qt.ActiveWindowFocusReason);
            return;
        }
        const lostInPage = window.pageHeldFocus;
        window.pageHeldFocus = false;
        if (window.placeKeyboardOnArrival(false))
            return;
        // A way in whose page has yet to show what it lists (a new page, or files that other
        // filters fill): the keyboard waits for it on the sidebar's entry, not on a control of
        // the page that it would leave again.
        if (window.keyboardToPage && window.parkOnSidebar())
            return;
        if (lostInPage && window.pagePlacesFocus())
            return;
        // Else the page's first control: the user was working there.
        if (lostInPage && window.enterRegion(page))
            return;
        window.parkOnSidebar();
    }
    // Whether the last control that held the keyboard is the page's (a hidden one too: a popup
    // that closes gives the keyboard back to its scope's control, shown or not).
    property bool pageHeldFocus: false
    // Checked once the change settles: a sheet that closes hands the keyboard on in steps.
    Timer {
        id: focusCheck
        interval: 0
        onTriggered: window.focusStart()
    }
    onActiveChanged: {
        focusCheck.restart();
        // After the window gave the keyboard back to where it was when it went to the back.
        if (window.active && window.keyboardToPage)
            arrivalPlacement.restart();
    }
    onActiveFocusItemChanged: {
        const holder = window.activeFocusItem;
        // A popup's control (a file's menu, a review sheet) holds it for the region the popup
        // opened from: when the sheet closes over a control that went meanwhile, the page places
        // the keyboard.
        if (!window.holdsNothing(holder) && !Kit.inPopup(holder)) {
            window.pageHeldFocus = window.holds(page, holder);
            // The keyboard went elsewhere than where it waits for the page: the user moved it,
            // or the page placed it itself.
            if (window.keyboardToPage && !window.parking && holder !== window.arrivalParking)
                window.keyboardToPage = false;
            window.lastHolder = holder;
        }
        focusCheck.restart();
    }
    Connections {
        target: window.activeFocusItem
        function onVisibleChanged() {
            focusCheck.restart();
        }
    }

    // Linux has no application menu: settings and quitting live in File.
    menuBar: MenuBar {
        id: bar
        objectName: "menu-bar"
        Accessible.name: "Menu bar"

        // A menu title reads by its title.
        delegate: MenuBarEntry {}

        MenuBarMenu {
            id: fileMenu
            objectName: "file-menu"
            title: "File"
            ready: window.firstFrameShown
            onClosed: window.restoreFocus()
            onNeighbourRequested: step => window.openMenu(0 + step)

            entries: Component {
                MenuEntries {
                    // While another Tamrel holds the data folder, the commands that change the
                    // library wait with it: nothing they did could be kept.
                    MenuCommand {
                        objectName: "connect-computer"
                        enabled: !UnavailableLibrary.waiting
                        text: "Connect Your Computer\u2026"
                        onTriggered: ShellCommands.connectComputer()
                    }
                    MenuCommand {
                        objectName: "add-folder"
                        enabled: !UnavailableLibrary.waiting
                        text: "Add Folder\u2026"
                        keys: "Ctrl+Shift+O"
                        shortcut: keys
                        onTriggered: ShellCommands.addFolder()
                    }
                    MenuSeparator {}
                    // Their shortcuts are application-wide (below), so they also work over
                    // Quick Search.
                    MenuCommand {
                        objectName: "quick-search"
                        text: "Quick Search"
                        keys: "Ctrl+K"
                        onTriggered: ShellCommands.quickSearch()
                    }
                    MenuCommand {
                        objectName: "search-library"
                        text: "Search Library"
                        keys: "Ctrl+F"
                        onTriggered: ShellCommands.quickSearch()
                    }
                    MenuSeparator {}
                    MenuCommand {
                        objectName: "refresh-index"
                        enabled: !UnavailableLibrary.waiting
                        text: "Refresh Index"
                        keys: "Ctrl+Shift+R"
                        shortcut: keys
                        onTriggered: ShellCommands.refreshIndex()
                    }
                    MenuCommand {
                        objectName: "pause-indexing"
                        enabled: !UnavailableLibrary.waiting
                        text: ShellCommands.pauseLabel
                        onTriggered: ShellCommands.togglePause()
                    }
                    MenuSeparator {}
                    MenuCommand {
                        objectName: "open-settings"
                        text: "Settings\u2026"
                        keys: "Ctrl+,"
                        shortcut: keys
                        onTriggered: ShellCommands.openSettings()
                    }
                    MenuCommand {
                        objectName: "quit"
                        text: "Quit"
                        keys: "Ctrl+Q"
                        shortcut: keys
                        onTriggered: ShellCommands.quit()
                    }
                }
            }
        }

        MenuBarMenu {
            id: navigateMenu
            objectName: "navigate-menu"
            title: "Navigate"
            ready: window.firstFrameShown
            onClosed: window.restoreFocus()
            onNeighbourRequested: step => window.openMenu(1 + step)

            entries: Component {
                MenuEntries {
                    MenuCommand {
                        objectName: "navigate-overview"
                        text: "Overview"
                        keys: "Ctrl+1"
                        shortcut: keys
                        onTriggered: ShellCommands.navigate(SectionPages.valueOf("overview"))
                    }
                    MenuCommand {
                        objectName: "navigate-files"
                        text: "All Files"
                        keys: "Ctrl+2"
                        shortcut: keys
                        onTriggered: ShellCommands.navigate(SectionPages.valueOf("files"))
                    }
                    MenuCommand {
                        objectName: "navigate-spaces"
                        text: "Project Spaces"
                        keys: "Ctrl+3"
                        shortcut: keys
                        onTriggered: ShellCommands.navigate(SectionPages.valueOf("spaces"))
                    }
                    MenuCommand {
                        objectName: "navigate-timeline"
                        text: "Timeline"
                        keys: "Ctrl+4"
                        shortcut: keys
                        onTriggered: ShellCommands.navigate(SectionPages.valueOf("timeline"))
                    }
                    MenuCommand {
                        objectName: "navigate-vault"
                        text: "Vault"
                        keys: "Ctrl+5"
                        shortcut: keys
                        onTriggered: ShellCommands.navigate(SectionPages.valueOf("vault"))
                    }
                }
            }
        }
    }

    // The menu bar from the keyboard: Alt and a title's first letter opens that menu, F10 the
    // first, each with its first command current; Left and Right move to the menu beside it and
    // Escape gives the focus back.
    property Item focusBeforeMenu: null

    function anyMenuOpen(): bool {
        return fileMenu.visible || navigateMenu.visible;
    }

    // A menu open when the window closes does not wait, open, for the window to come back.
    onVisibleChanged: {
        if (window.visible)
            return;
        fileMenu.close();
        navigateMenu.close();
    }

    function openMenu(index: int) {
        const count = bar.count;
        const wrapped = (index % count + count) % count;
        const title = bar.itemAt(wrapped);
        const menu = bar.menuAt(wrapped) as MenuBarMenu;
        if (!title || !menu)
            return;
        if (!window.anyMenuOpen())
            window.focusBeforeMenu = window.activeFocusItem;
        const others = [fileMenu, navigateMenu].filter(other => other !== menu && other.visible);
        menu.popup(title, 0, title.height);
        menu.currentIndex = 0;
        for (const other of others)
            other.close();
    }

    function restoreFocus() {
        if (window.anyMenuOpen())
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

    // F6 and Shift+F6 move the keyboard through the window's regions, the sidebar, the header
    // and the page, as desktop file windows do; Ctrl+L goes to the header's search field.
    function holds(region: Item, item: Item): bool {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside === region)
                return true;
        }
        return false;
    }
    function enterRegion(region: Item): bool {
        if (region === sidebar && sidebar.focusCurrentEntry())
            return true;
        if (region === header)
            return header.focusSearch();
        // The first control Tab reaches inside the region.
        const first = region.nextItemInFocusChain(true);
        if (!first || first === region || !window.holds(region, first))
            return false;
        first.forceActiveFocus(Qt.TabFocusReason);
        return true;
    }
    function focusRegion(step: int) {
        const regions = [sidebar, header, page];
        const holder = window.activeFocusItem;
        let at = regions.findIndex(region => holder && window.holds(region, holder));
        if (at < 0)
            at = step > 0 ? regions.length - 1 : 0;
        for (let n = 1; n <= regions.length; ++n) {
            const next = regions[(at + step * n + regions.length * n) % regions.length];
            if (window.enterRegion(next))
                return;
        }
    }
    Shortcut {
        objectName: "next-region-shortcut"
        sequence: "F6"
        onActivated: window.focusRegion(1)
    }
    Shortcut {
        objectName: "previous-region-shortcut"
        sequence: "Shift+F6"
        onActivated: window.focusRegion(-1)
    }
    Shortcut {
        objectName: "search-field-shortcut"
        sequence: "Ctrl+L"
        onActivated: header.focusSearch()
    }

    Shortcut {
        objectName: "quick-search-shortcut"
        sequences: ["Ctrl+K", "Ctrl+F"]
        context: Qt.ApplicationShortcut
        onActivated: ShellCommands.quickSearch()
    }

    // What the first frame does not show (the menus' commands, the review sheet and the error
    // alert) is made as soon as that frame is out, so that a start shows the window sooner. A
    // plan or an error held at start opens its sheet or alert then.
    property bool firstFrameShown: false
    onAfterAnimating: {
        if (!window.firstFrameShown)
            firstFrameOut.start();
    }
    Timer {
        id: firstFrameOut
        interval: 0
        onTriggered: window.firstFrameShown = true
    }

    // The sheet or alert open over the window, if any.
    function openSheet(): Popup {
        const review = reviewLoader.item as Popup;
        if (review && review.visible)
            return review;
        const alert = alertLoader.item as Popup;
        return alert && alert.visible ? alert : null;
    }

    Loader {
        id: reviewLoader
        objectName: "action-review-loader"
        active: window.firstFrameShown
        sourceComponent: ActionReviewSheet {
            review: PlanReview {
                model: AppContext.model
            }
        }
    }
    // A review opened over a file Quick Search showed in the library before the list took the
    // keyboard: the keyboard goes to the list as the sheet closes, not back to the sidebar the
    // window put it on meanwhile, nor to the sidebar's entries around it.
    Connections {
        target: reviewLoader.item
        function onOpened() {
            window.sheetOpenedOverShownFile();
        }
        function onClosed() {
            window.keyboardToPage = false;
        }
    }
    function sheetOpenedOverShownFile() {
        const sheet = reviewLoader.item;
        if (!sheet || !window.keyboardToPage)
            return;
        sheet.returnFocus = null;
        sheet.focusNeighbours = [];
        sheet.focusList = null;
    }

    Loader {
        id: alertLoader
        objectName: "error-alert-loader"
        active: window.firstFrameShown
        sourceComponent: ErrorAlert {
            alertState: ErrorAlertState {
                model: AppContext.model
            }
        }
    }
}
