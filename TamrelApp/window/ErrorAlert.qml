import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Shows the model's error message until the user acknowledges it.
Dialog {
    id: alert
    objectName: "error-alert"

    required property ErrorAlertState alertState

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    // A long message scrolls inside the alert, which never grows taller than the window.
    readonly property real windowHeight: Overlay.overlay ? Overlay.overlay.height : 600
    height: Math.min(implicitHeight, Math.max(160, alert.windowHeight - 48))
    padding: Kit.spacingLarge
    closePolicy: Popup.CloseOnEscape

    background: Rectangle {
        color: AppPalette.surface
        border.color: AppPalette.border
        radius: Kit.radiusSheet
    }

    // Named by its title; the message is what it says of itself, and follows a newer error.
    onAboutToShow: KitAccessibility.namePopup(alert, alert.alertState.title, alert.alertState.message)
    onClosed: alert.alertState.dismiss()
    // The keyboard starts on OK whenever the alert opens, whatever held it before (the header's
    // search field, say), so Return acknowledges the alert as Escape does.
    focus: true
    onOpened: alert.okButton.forceActiveFocus(Qt.ActiveWindowFocusReason)

    Connections {
        target: alert.alertState
        function onErrorChanged() {
            KitAccessibility.namePopup(alert, alert.alertState.title, alert.alertState.message);
            if (alert.alertState.presented && alert.opened)
                alert.okButton.forceActiveFocus(Qt.ActiveWindowFocusReason);
            else if (alert.alertState.presented)
                alert.open();
            else
                alert.close();
        }
    }

    Component.onCompleted: {
        if (alert.alertState.presented)
            alert.open();
    }

    // Only for a damaged index: the damaged file is moved aside, never deleted.
    readonly property Button rebuildButton: Button {
        objectName: "error-alert-rebuild"
        Accessible.name: "Rebuild Index"
        visible: alert.alertState.canRebuildIndex
        text: "Rebuild Index"
        onClicked: alert.alertState.rebuildIndex()
        Keys.onReturnPressed: alert.alertState.dismiss()
        Keys.onEnterPressed: alert.alertState.dismiss()
    }

    readonly property Button okButton: Button {
        objectName: "error-alert-ok"
        focus: true
        Accessible.name: "OK"
        text: "OK"
        highlighted: !alert.alertState.canRebuildIndex
        onClicked: alert.alertState.dismiss()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        // A highlighted button's own focus border vanishes into its fill.
        FocusRing {
            shown: (parent as Button)?.visualFocus ?? false
        }
    }

    contentItem: ColumnLayout {
        spacing: Kit.spacingMedium
        // Return only ever acknowledges: a rebuild re-indexes every folder, so it takes Space or
        // a click on its own button.
        Keys.onReturnPressed: alert.alertState.dismiss()
        Keys.onEnterPressed: alert.alertState.dismiss()

        KitText {
            objectName: "error-alert-title"
            Layout.fillWidth: true
            text: alert.alertState.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Kit.title3
            font.weight: Font.DemiBold
            color: AppPalette.text
        }

        // The text's height is bound, not measured once: an alert opened while the window is
        // built meets its width only later, and must then grow to show or scroll every line.
        ScrollView {
            objectName: "error-alert-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: Math.min(contentHeight, 40)
            contentWidth: availableWidth
            contentHeight: contentChildren.length > 0 ? contentChildren[0].implicitHeight : 0
            clip: true
            ScrollBar.vertical: KitScrollBar {
                label: "Error message"
            }
            // The message wraps: there is nothing to scroll sideways.
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            KitText {
                objectName: "error-alert-message"
                width: parent.width
                text: alert.alertState.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.body
                color: AppPalette.text
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Kit.spacingSmall

            // The buttons are the alert's own properties, so that opening can reach OK.
            data: [alert.rebuildButton, alert.okButton]
        }
    }
}
