pragma Singleton
import QtQuick
import QtQuick.Controls
import Tamrel

// Shared measures of the design kit: text and symbol sizes by role, spacings, corner radii, the
// dimmer foreground levels and the few fixed colours, the desktop's accessibility settings, and
// colour helpers. Views name these; the tree scan of the tests rejects literal font sizes and
// hex colours anywhere else.
QtObject {
    // The desktop's text size against the toolkit's default of 9 points (12 pixels), the size
    // the layouts were drawn at: every text and symbol size below follows the user's font size.
    readonly property real textScale: {
        const font = Qt.application.font;
        const pixels = font.pixelSize > 0 ? font.pixelSize : font.pointSize * 4 / 3;
        return pixels > 0 ? Math.max(0.75, pixels / 12) : 1;
    }

    // `pixels` at the default font size, scaled by the user's.
    function scaled(pixels: real): int {
        return Math.max(1, Math.round(pixels * Kit.textScale));
    }

    // Text sizes by role, in pixels.
    readonly property int caption2: Kit.scaled(10)
    readonly property int caption: Kit.scaled(10)
    readonly property int footnote: Kit.scaled(11)
    readonly property int callout: Kit.scaled(12)
    readonly property int body: Kit.scaled(13)
    readonly property int headline: Kit.scaled(13)
    readonly property int subtitle: Kit.scaled(14)
    readonly property int title3: Kit.scaled(15)
    readonly property int cardTitle: Kit.scaled(16)
    readonly property int title2: Kit.scaled(17)
    readonly property int sheetTitle: Kit.scaled(20)
    readonly property int title1: Kit.scaled(22)
    readonly property int figureSmall: Kit.scaled(23)
    readonly property int figure: Kit.scaled(24)
    readonly property int pageTitle: Kit.scaled(27)
    readonly property int largeTitle: Kit.scaled(30)

    // Symbol sizes by role, in pixels of the symbol font.
    readonly property int symbolBadge: Kit.scaled(18)
    readonly property int symbolMessage: Kit.scaled(24)
    readonly property int symbolTile: Kit.scaled(26)
    readonly property int symbolState: Kit.scaled(36)
    readonly property int symbolPreview: Kit.scaled(64)

    // Spacings between and around elements (spacing, paddings and margins), smallest first.
    // Views name one of these; the tree scan rejects any other number than 0 and 1 there.
    readonly property int spacingHairline: 2
    readonly property int spacingFine: 3
    readonly property int spacingTight: 4
    readonly property int spacingNarrow: 5
    readonly property int spacingSmall: 6
    readonly property int spacingSnug: 7
    readonly property int spacingCompact: 8
    readonly property int spacingCozy: 9
    readonly property int spacingRegular: 10
    readonly property int spacingAmple: 11
    readonly property int spacingMedium: 12
    readonly property int spacingGutter: 13
    readonly property int spacingSection: 14
    readonly property int spacingBlock: 15
    readonly property int spacingRoomy: 16
    readonly property int spacingInset: 17
    readonly property int spacingForm: 18
    readonly property int spacingLarge: 20
    readonly property int spacingWide: 24
    readonly property int spacingPage: 28

    // Corner radii, smallest first (a round shape takes half its height instead).
    readonly property real radiusHint: 4
    readonly property real radiusItem: 5
    readonly property real radiusInput: 6
    readonly property real radiusControl: 7
    readonly property real radiusPanel: 8
    readonly property real radiusTile: 9
    readonly property real radiusField: 10
    readonly property real radiusSheet: 12
    readonly property real radiusGlass: 14
    readonly property real radiusList: 18
    readonly property real radiusCard: 20
    readonly property real radiusEmblem: 22

    // The focus ring drawn around the control that has the keyboard focus.
    readonly property color focusRing: AppPalette.accent
    readonly property real focusRingWidth: 2
    // How far the ring reaches outside its control: a clipping view leaves this much room.
    readonly property real focusRingOutset: focusRingWidth + 1

    // Foreground levels: primary is the theme's text, secondary its secondaryText. Tertiary is
    // still text (counts, hints), so it keeps 4.5:1 on every ground of every theme, the sidebar's
    // selected row included; quaternary only draws lines and shapes.
    readonly property color tertiary: Kit.alpha(AppPalette.text, AppPalette.dark ? 0.62 : 0.7)
    readonly property color quaternary: Kit.alpha(AppPalette.text, AppPalette.dark ? 0.2 : 0.16)

    // The fixed colours the themes do not name. Each is also written as text (errors,
    // destructive entries, notices), so each keeps 4.5:1 on the surfaces and on its own tint.
    readonly property color orange: AppPalette.dark ? "#ff9f0a" : "#935000"
    readonly property color red: AppPalette.dark ? "#ff7a70" : "#b8281e"
    readonly property color warning: AppPalette.dark ? "#e8913a" : "#935000"
    readonly property color white: "#ffffff"
    readonly property color black: "#000000"
    // The dimming behind a modal sheet, and the backdrop of a file preview.
    readonly property color scrim: Kit.alpha(Kit.black, AppPalette.dark ? 0x99 / 255 : 0x55 / 255)
    readonly property color previewBackdrop: AppPalette.dark ? Kit.alpha(Kit.white, 0x22 / 255)
                                                            : Kit.alpha(Kit.black, 0x0d / 255)

    readonly property bool reduceMotion: DesktopSettings.reduceMotion
    readonly property bool reduceTransparency: DesktopSettings.reduceTransparency

    // `base` with its opacity multiplied by `factor`.
    function alpha(base: color, factor: real): color {
        return Qt.rgba(base.r, base.g, base.b, base.a * factor);
    }

    // The width of `menu` (a Menu) that shows its widest entry whole, at most `limit` when that
    // is above 0: the toolkit's menu keeps one width whatever its entries need, so at a large
    // desktop font their texts would be cut or run into their shortcuts.
    function menuWidth(menu: var, limit: real): real {
        let widest = menu.implicitWidth;
        for (let index = 0; index < menu.count; ++index) {
            const entry = menu.itemAt(index);
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + menu.leftPadding + menu.rightPadding);
        }
        return limit > 0 ? Math.min(widest, limit) : widest;
    }

    // Puts the keyboard on `item` as Tab would, with the ring a Tab draws: also on a control that
    // holds it already, which a closing popup hands it back to without a ring.
    function placeKeyboard(item) {
        item.forceActiveFocus(Qt.TabFocusReason);
        // A control (it has a focus reason of its own) keeps the reason it was first given.
        if (item.activeFocus && item.visualFocus === false && item.focusReason !== undefined)
            item.focusReason = Qt.TabFocusReason;
    }

    // Set while a click hands the keyboard, or a list's current row, to what it landed on: what
    // keeps the keyboard's place in view (a page following its focus, a list following its current
    // row) leaves the view where it stands, so that nothing moves under the pointer and a second
    // click at the same spot lands on the same file.
    property bool pointing: false

    // Runs `action` (a function of no arguments) as a click's doing: see `pointing`.
    function byPointer(action) {
        const was = Kit.pointing;
        Kit.pointing = true;
        try {
            action();
        } finally {
            Kit.pointing = was;
        }
    }

    // Gives `item` the keyboard for a click on it, the page around it staying where it is.
    function focusByPointer(item) {
        Kit.byPointer(() => item.forceActiveFocus(Qt.MouseFocusReason));
    }

    // A click on the row at `index` of `view` (a ListView or GridView): the row becomes the view's
    // current one and the view takes the keyboard, without scrolling. A view scrolls to a new
    // current row, at once or as its highlight moves there: a row the click found half shown would
    // come into view, and another under the pointer. The highlight moves at once here, and the
    // view is put back where it stood.
    function currentByPointer(view, index: int) {
        const x = view.contentX;
        const y = view.contentY;
        const duration = view.highlightMoveDuration;
        view.highlightMoveDuration = 0;
        // The row first, then the keyboard: a list that takes the keyboard enters on its current
        // row, and a reader hears the file clicked, never a row the list would have entered on.
        Kit.byPointer(() => {
            view.currentIndex = index;
            view.forceActiveFocus(Qt.MouseFocusReason);
        });
        view.forceLayout();
        view.contentX = x;
        view.contentY = y;
        view.highlightMoveDuration = duration;
    }

    // The keyboard enters `view` (a ListView or GridView) on the row at `index`, -1 for none: the
    // row becomes the current one and shows at once. A view glides after a new current row from
    // where its highlight stood, the top of rows that came anew (after a change of layout): a
    // reader would be told of a row out of view while the eye follows a long scroll. A row a click
    // entered on stays where it stands under the pointer (`currentByPointer`).
    function enterOn(view, index: int) {
        const duration = view.highlightMoveDuration;
        view.highlightMoveDuration = 0;
        view.currentIndex = index;
        if (index >= 0 && !Kit.pointing)
            view.positionViewAtIndex(index, ItemView.Contain);
        view.highlightMoveDuration = duration;
    }

    // The current item of a ListView or GridView as its rows stand now. A view takes its model's
    // edits in only when it next lays out, on its next frame: until then its current index and
    // item still count the rows as they were, and a key that came between would act on a row
    // that moved or left. Every key a list of files acts on reads its current row through this.
    function currentRow(view) {
        view.forceLayout();
        return view.currentItem;
    }

    // Whether `item` is `region` or lies within it.
    function holds(region: Item, item: Item): bool {
        for (let inside = item; inside; inside = inside.parent) {
            if (inside === region)
                return true;
        }
        return false;
    }

    // Whether `item` lies in a popup over its window (a menu, a sheet): it holds the keyboard for
    // the control the popup opened from, which stays the one a page follows.
    function inPopup(item: Item): bool {
        return item !== null && Kit.holds(item.Overlay.overlay, item);
    }

    // The item Home or End moves a list of `count` items to: its first or its last; -1 for any
    // other key and in an empty list.
    function endIndex(key: int, count: int): int {
        if (count <= 0)
            return -1;
        if (key === Qt.Key_Home)
            return 0;
        return key === Qt.Key_End ? count - 1 : -1;
    }

    // The item Page Up or Page Down moves a list of `count` items to from `index`, `step` items
    // (what the list shows at once) back or on, kept within the list; -1 for any other key and
    // in an empty list.
    function pageIndex(key: int, index: int, count: int, step: int): int {
        if (count <= 0 || (key !== Qt.Key_PageUp && key !== Qt.Key_PageDown))
            return -1;
        const by = Math.max(1, step);
        const next = key === Qt.Key_PageUp ? Math.max(0, index) - by : Math.max(0, index) + by;
        return Math.max(0, Math.min(count - 1, next));
    }

    // Whether `key` moves a list's current item (the arrows, Home, End and the page keys).
    function movesCurrent(key: int): bool {
        switch (key) {
        case Qt.Key_Left:
        case Qt.Key_Right:
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            return true;
        default:
            return false;
        }
    }

    // Whether a key press asks for the menu of what the keyboard is on: the Menu key, or
    // Shift+F10 where a keyboard has none.
    function opensMenu(key: int, modifiers: int): bool {
        return key === Qt.Key_Menu
               || (key === Qt.Key_F10 && (modifiers & Qt.ShiftModifier) !== 0
                   && (modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0);
    }
}
