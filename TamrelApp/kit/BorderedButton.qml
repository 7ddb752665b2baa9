import QtQuick
import QtQuick.Templates as T
import Tamrel

// A push button with its own chrome, for panels and sheets: a bordered capsule of the surface
// colour, or filled with the accent colour when `prominent` (the action a view offers first).
// With a `symbol` it shows that symbol instead of its text (the text still names it), or before
// its text with `showsText`. Keyboard and screen reader as the kit's plain button.
T.Button {
    id: button
    // The role a screen reader hears where the button's class would say another (a page tab);
    // 0 keeps Button.
    property int accessibleRole: 0
    // For a button that stands for a choice (a segment, a tab): whether it is on, said as
    // checked or not checked. Undefined on other buttons.
    property var accessibleChecked: undefined

    // Whether the button can be pressed now. A button whose press starts work that makes it
    // unavailable keeps the keyboard until the work hands it on: the keyboard stays where the
    // user pressed, with its ring, instead of falling to a nameless container and on to another
    // control. (The work's owner ignores a second press.) Leave `enabled` alone to use it.
    property bool available: true
    enabled: button.available || button.activeFocus

    property bool prominent: false
    property string symbol
    property bool showsText: button.symbol.length === 0

    readonly property bool showsSymbolOnly: button.symbol.length > 0 && !button.showsText
    readonly property bool showsSymbolAndText: button.symbol.length > 0 && button.showsText

    readonly property color foreground: button.prominent ? AppPalette.onAccent : AppPalette.text

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: button.showsSymbolOnly ? 8
                                        : button.showsSymbolAndText
                                          ? 14 + leadingSymbol.implicitWidth + Kit.spacingSmall : 14
    rightPadding: button.showsSymbolOnly ? 8 : 14
    topPadding: 5
    bottomPadding: 5
    hoverEnabled: true
    font.pixelSize: Kit.body
    opacity: button.enabled ? 1.0 : 0.45
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Accessible.focusable: button.enabled
    Accessible.onPressAction: {
        if (button.enabled)
            button.clicked();
    }

    onAccessibleCheckedChanged: KitAccessibility.checkedChanged(button)

    Keys.onReturnPressed: event => button.pressByKey(event)
    Keys.onEnterPressed: event => button.pressByKey(event)
    Keys.onLeftPressed: event => event.accepted = button.stepChoice(-1)
    Keys.onRightPressed: event => event.accepted = button.stepChoice(1)

    // A choice among its neighbours (a segment, a tab) passes the choice and the keyboard to the
    // one before or after it with the arrow keys, as a group of radio buttons does; the ends
    // keep the arrow. Other buttons leave the arrows to their view.
    readonly property bool isChoice: button.accessibleChecked !== undefined
                                     && (button.accessibleRole === Accessible.RadioButton
                                         || button.accessibleRole === Accessible.PageTab)
    function stepChoice(delta: int): bool {
        if (!button.isChoice || !button.parent)
            return false;
        const choices = [];
        const siblings = button.parent.children;
        for (let i = 0; i < siblings.length; ++i) {
            const choice = siblings[i] as T.AbstractButton;
            if (choice && choice["isChoice"] === true && choice.visible && choice.enabled)
                choices.push(choice);
        }
        const next = choices[choices.indexOf(button) + delta];
        if (next) {
            next.forceActiveFocus(Qt.TabFocusReason);
            next.clicked();
        }
        return true;
    }

    function pressByKey(event: KeyEvent) {
        event.accepted = button.enabled;
        if (button.enabled)
            button.clicked();
    }

    FocusRing {
        shown: button.visualFocus
        cornerRadius: Kit.radiusControl
    }

    Text {
        id: leadingSymbol
        visible: button.showsSymbolAndText
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        text: Symbols.glyphFor(button.symbol)
        textFormat: Text.PlainText
        font.family: Symbols.fontFamily
        font.pixelSize: Math.round(button.font.pixelSize * 1.15)
        color: button.foreground
        Accessible.ignored: true
    }

    contentItem: Text {
        readonly property bool showsSymbol: button.showsSymbolOnly
        text: showsSymbol ? Symbols.glyphFor(button.symbol) : button.text
        textFormat: Text.PlainText
        font.family: showsSymbol ? Symbols.fontFamily : button.font.family
        font.pixelSize: showsSymbol ? Math.round(Kit.body * 1.15) : button.font.pixelSize
        color: button.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 28
        implicitHeight: 28
        radius: Kit.radiusControl
        color: button.prominent ? (button.down ? Qt.darker(AppPalette.accent, 1.15)
                                               : AppPalette.accent)
                                : (button.down ? Kit.quaternary : AppPalette.surface)
        border.width: button.prominent ? 0 : 1
        border.color: AppPalette.border
    }
}
