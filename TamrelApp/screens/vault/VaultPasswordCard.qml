import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// The form that creates the vault's password or unlocks the vault. The typed text leaves the
// fields when it is submitted, when the card goes and when Tamrel stops being active.
ColumnLayout {
    id: card
    objectName: creating ? "vault-create-card" : "vault-unlock-card"

    required property VaultModel vault
    required property VaultController controller
    required property bool creating
    readonly property Item passwordField: password

    // The card handed a password to the vault.
    signal submitted()

    readonly property bool submittable: !card.vault.busy
        && card.controller.canSubmit(card.creating, password.text, confirmation.text,
                                     acknowledgement.checked)

    function clearFields() {
        password.clear();
        confirmation.clear();
    }
    // Each phase shows the card anew: empty fields, the acknowledgement off.
    function reset() {
        card.clearFields();
        acknowledgement.checked = false;
    }
    function submit() {
        if (!card.submittable)
            return;
        const typed = password.text;
        card.clearFields();
        card.submitted();
        card.vault.submitPassword(typed, card.creating);
    }

    spacing: Kit.spacingWide
    Component.onDestruction: card.clearFields()
    Connections {
        target: card.vault
        function onPhaseChanged() {
            card.reset();
        }
    }
    Connections {
        target: card.controller
        function onApplicationActiveChanged() {
            if (!card.controller.applicationActive)
                card.clearFields();
        }
    }

    RowLayout {
        spacing: Kit.spacingRoomy
        Layout.maximumWidth: 490
        Rectangle {
            implicitWidth: 70
            implicitHeight: 70
            radius: Kit.radiusCard
            color: Kit.alpha(AppPalette.accent, 0.08)
            Accessible.ignored: true
            SymbolIcon {
                anchors.centerIn: parent
                symbol: card.creating ? "lock.shield" : "lock.fill"
                size: 32
                color: AppPalette.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingTight
            TitleText {
                Layout.fillWidth: true
                text: card.creating ? "Meet your Vault." : "Your vault is locked."
                wrapMode: Text.Wrap
            }
            CalloutText {
                Layout.fillWidth: true
                secondary: true
                wrapMode: Text.Wrap
                text: card.creating
                    ? "One password. Files of every type. Contents and filenames stay encrypted while locked."
                    : "Enter your password to see your files. Nothing inside the vault appears in library search."
            }
            CaptionText {
                objectName: "vault-lock-reason"
                Layout.fillWidth: true
                visible: card.vault.lockReason.length > 0
                secondary: true
                wrapMode: Text.Wrap
                text: card.vault.lockReason
            }
        }
    }

    CaptionText {
        visible: card.creating
        Layout.fillWidth: true
        Layout.maximumWidth: 490
        secondary: true
        wrapMode: Text.Wrap
        text: "Keep your password somewhere safe. Tamrel does not store it and cannot reset it to recover your files."
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.maximumWidth: 490
        spacing: Kit.spacingRegular

        KitTextField {
            id: password
            objectName: "vault-password"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            placeholderText: card.creating ? "Create a password" : "Vault password"
            accessibleName: card.creating ? "Create a vault password" : "Vault password"
            font.pixelSize: Kit.subtitle
            implicitHeight: 34
            focus: true
            onAccepted: card.submit()
        }
        KitTextField {
            id: confirmation
            objectName: "vault-confirm"
            visible: card.creating
            Layout.fillWidth: true
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            placeholderText: "Confirm password"
            accessibleName: "Confirm password"
            onAccepted: card.submit()
        }
        CaptionText {
            visible: card.creating
            Layout.fillWidth: true
            secondary: true
            wrapMode: Text.Wrap
            text: "Use at least 12 characters. A longer, memorable passphrase works well."
        }
        CheckBox {
            id: acknowledgement
            objectName: "vault-recovery-acknowledgement"
            visible: card.creating
            text: "I understand that a forgotten password cannot be recovered."
            font.pixelSize: Kit.callout
            Accessible.name: acknowledgement.text
        }
    }

    RowLayout {
        spacing: Kit.spacingRegular
        BorderedButton {
            id: submitButton
            objectName: card.creating ? "vault-create" : "vault-unlock"
            prominent: true
            text: card.creating ? "Create vault" : "Unlock vault"
            // Pressed, it keeps the keyboard while the fields clear and the vault opens, until
            // the page hands it on: a disabled control would drop it on a nameless container.
            available: card.submittable
            onClicked: card.submit()
        }
        Spinner {
            visible: card.vault.busy
            running: visible
            label: card.vault.activity
        }
        CaptionText {
            objectName: "vault-card-activity"
            visible: card.vault.busy
            secondary: true
            text: card.vault.activity
        }
    }
}
