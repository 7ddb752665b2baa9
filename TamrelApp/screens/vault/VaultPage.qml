pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The vault: a heading, the page of the vault's phase (opening, the password card, the files,
// or why it cannot open), the last failure and what the vault protects against.
Item {
    id: page
    objectName: "vault-page"

    readonly property VaultModel vault: AppContext.vault
    readonly property int phase: page.vault ? page.vault.phase : VaultModel.Loading
    readonly property bool busy: page.vault ? page.vault.busy : false

    VaultController {
        id: vaultController
        model: AppContext.model
        vault: page.vault
    }

    Component.onCompleted: {
        if (page.vault)
            page.vault.loadStatus();
        page.arrive();
    }

    // A page made over a locked vault is one the user came to: the keyboard goes to the password
    // field, so typing unlocks, as on any lock screen. Only once, while the page is new.
    property bool arrived: false
    function arrive() {
        // The vault's own phase: this may run before the page's binding to it has followed.
        const phase = page.vault ? page.vault.phase : VaultModel.Loading;
        if (page.arrived || phase === VaultModel.Loading)
            return;
        page.arrived = true;
        page.shownPhase = phase;
        if (phase === VaultModel.Locked)
            page.focusTarget = passwordCard.passwordField;
    }

    // Shown from elsewhere (its keys, the Navigate menu), the page has its first control take the
    // keyboard once it knows the vault's state: on the first visit of a run that is read after
    // the page is made, and the page has no control to give before.
    function arrivalSettled(): bool {
        return page.vault !== null && page.vault.phase !== VaultModel.Loading;
    }
    signal arrivalChanged()

    // After a create, an unlock or a lock the keyboard goes on to what the user needs next: the
    // add button once the vault is open, the password field once it is locked. It moves when the
    // user asked for the change on this page or held the keyboard here; an automatic lock leaves
    // a keyboard that is elsewhere where it is.
    property bool userChangesPhase: false
    property int shownPhase: VaultModel.Loading
    property Item focusTarget: null

    function keyboardOnPage(): bool {
        for (let item = page.Window.activeFocusItem; item; item = item.parent) {
            if (item === page)
                return true;
        }
        return false;
    }
    // Hands the keyboard over once the target shows and may take it (the add button waits for
    // the unlock to finish), unless a chooser has opened over the page meanwhile.
    function takeFocus() {
        const target = page.focusTarget;
        if (!target || !target.visible || !target.enabled)
            return;
        page.focusTarget = null;
        if (page.vault && page.vault.panel === VaultModel.None)
            target.forceActiveFocus(Qt.TabFocusReason);
    }
    readonly property bool focusTargetReady: page.focusTarget !== null && page.focusTarget.visible
        && page.focusTarget.enabled
    // Taken once this change has settled, never inside the binding that noticed it.
    onFocusTargetReadyChanged: {
        if (page.focusTargetReady)
            focusHandOver.restart();
    }
    // The window asks when a control of the page that held the keyboard hid (the card once the
    // vault opened, Choose files once files came): the page hands it on itself, once, rather
    // than the page's first control taking it on the way.
    function placeLostFocus(): bool {
        if (page.focusTarget)
            return true;
        if (page.phase !== VaultModel.Unlocked)
            return false;
        page.focusTarget = unlockedContent.addButton;
        page.takeFocus();
        return true;
    }
    Timer {
        id: focusHandOver
        interval: 0
        onTriggered: page.takeFocus()
    }
    Connections {
        target: page.vault
        function onPhaseChanged() {
            page.arrivalChanged();
            if (!page.arrived) {
                page.arrive();
                return;
            }
            const before = page.shownPhase;
            const now = page.vault.phase;
            page.shownPhase = now;
            page.focusTarget = null;
            const opened = now === VaultModel.Unlocked
                && (before === VaultModel.NotCreated || before === VaultModel.Locked);
            const closed = before === VaultModel.Unlocked
                && (now === VaultModel.Locked || now === VaultModel.NotCreated);
            if (!opened && !closed)
                return;
            const moves = page.userChangesPhase || page.keyboardOnPage();
            page.userChangesPhase = false;
            if (!moves)
                return;
            page.focusTarget = opened ? unlockedContent.addButton : passwordCard.passwordField;
            page.takeFocus();
        }
        function onBusyChanged() {
            // A failed unlock changes no phase: the next change is the user's own again.
            if (!page.vault.busy && !page.focusTarget)
                page.userChangesPhase = false;
        }
    }

    Flickable {
        id: scroller
        objectName: "vault-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 60
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: KitScrollBar {
            label: "Vault"
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: column
            x: 30
            y: 30
            width: Math.min(scroller.width - 60, 1080)
            spacing: Kit.spacingWide

            RowLayout {
                Layout.fillWidth: true
                spacing: Kit.spacingLarge
                SectionHeading {
                    Layout.fillWidth: true
                    title: "A little more private."
                    subtitle: "A password-protected home for files you want to keep to yourself."
                }
                BorderedButton {
                    objectName: "vault-lock"
                    visible: page.phase === VaultModel.Unlocked
                    text: "Lock now"
                    Layout.alignment: Qt.AlignTop
                    onClicked: {
                        page.userChangesPhase = true;
                        page.vault.lockNow();
                    }
                }
            }

            RowLayout {
                objectName: "vault-opening"
                visible: page.phase === VaultModel.Loading
                spacing: Kit.spacingRegular
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: Kit.spacingPage * 2
                Spinner {
                    label: "Opening vault…"
                    running: parent.visible
                }
                CalloutText {
                    text: "Opening vault…"
                    secondary: true
                }
            }

            VaultPasswordCard {
                id: passwordCard
                visible: page.phase === VaultModel.NotCreated || page.phase === VaultModel.Locked
                Layout.fillWidth: true
                vault: page.vault
                controller: vaultController
                creating: page.phase === VaultModel.NotCreated
                onSubmitted: page.userChangesPhase = true
            }

            Surface {
                objectName: "vault-unavailable"
                visible: page.phase === VaultModel.Unavailable
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: Kit.spacingSmall
                    RowLayout {
                        spacing: Kit.spacingSmall
                        SymbolIcon {
                            symbol: UnavailableLibrary.waiting ? UnavailableLibrary.symbol
                                                               : "exclamationmark.lock.fill"
                            size: Kit.headline
                            color: AppPalette.text
                        }
                        HeadlineText {
                            objectName: "vault-unavailable-title"
                            text: UnavailableLibrary.waiting ? UnavailableLibrary.title
                                                             : "The vault could not be opened"
                        }
                    }
                    BodyText {
                        objectName: "vault-unavailable-advice"
                        Layout.fillWidth: true
                        // While another Tamrel holds the data folder, the vault opens by itself
                        // once it has quit: no quit or reopen is asked for.
                        text: UnavailableLibrary.waiting ? UnavailableLibrary.message
                            : page.vault && !page.vault.reopenMayHelp
                            ? "Your stored files have not been changed. Quitting and reopening Tamrel will not help until the problem below is put right."
                            : "Your stored files have not been changed. Quit and reopen Tamrel to try again."
                        color: AppPalette.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }

            VaultUnlockedContent {
                id: unlockedContent
                visible: page.phase === VaultModel.Unlocked
                Layout.fillWidth: true
                vault: page.vault
                controller: vaultController
            }

            // The last failure, as the model words it.
            Rectangle {
                objectName: "vault-error"
                // The sentence of a data folder held elsewhere is said above already.
                visible: page.vault !== null && page.vault.errorMessage.length > 0
                    && page.vault.errorMessage !== UnavailableLibrary.refusal
                Layout.fillWidth: true
                implicitHeight: errorRow.implicitHeight + 32
                radius: Kit.radiusSheet
                color: Kit.alpha(Kit.red, 0.06)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: page.vault ? page.vault.errorMessage : ""
                RowLayout {
                    id: errorRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: Kit.spacingSmall
                    SymbolIcon {
                        symbol: "exclamationmark.circle"
                        size: Kit.callout
                        color: Kit.red
                        Layout.alignment: Qt.AlignTop
                    }
                    TextEdit {
                        objectName: "vault-error-text"
                        Layout.fillWidth: true
                        text: page.vault ? page.vault.errorMessage : ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: Kit.callout
                        color: Kit.red
                    }
                }
            }

            RowLayout {
                objectName: "vault-footer"
                Layout.fillWidth: true
                Layout.topMargin: Kit.spacingHairline
                spacing: Kit.spacingRegular
                SymbolIcon {
                    symbol: "shield.lefthalf.filled"
                    size: Kit.body
                    color: AppPalette.accent
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingNarrow
                    CaptionText {
                        Layout.fillWidth: true
                        text: "Encrypted on this computer. Kept out of library search."
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                    }
                    CaptionText {
                        Layout.fillWidth: true
                        text: "Locks when you leave Tamrel, when your computer sleeps, or after 5 minutes of inactivity."
                        color: AppPalette.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    VaultChooser {
        vault: page.vault
        controller: vaultController
    }

    // Tab scrolls the page to the control it reaches.
    FocusInView {
        flickable: scroller
    }
}
