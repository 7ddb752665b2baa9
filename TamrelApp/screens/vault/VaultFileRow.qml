import QtQml
import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// One file of the open vault: its name, size and the day it was added, and a button that
// exports a decrypted copy.
Item {
    id: row

    required property VaultModel vault
    required property string itemId
    required property string name
    required property string detail
    required property string identifier
    required property bool divider

    implicitHeight: line.implicitHeight + 24 + (row.divider ? 1 : 0)

    RowLayout {
        id: line
        x: 0
        y: 12
        width: row.width
        spacing: Kit.spacingSection
        Rectangle {
            implicitWidth: 44
            implicitHeight: 48
            radius: Kit.radiusField
            color: Kit.alpha(AppPalette.accent, 0.08)
            Accessible.ignored: true
            SymbolIcon {
                anchors.centerIn: parent
                symbol: "doc.fill"
                size: 23
                color: AppPalette.accent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.spacingNarrow
            CalloutText {
                objectName: "vault-file-name"
                Layout.fillWidth: true
                text: row.name
                font.weight: Font.Medium
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            CaptionText {
                Layout.fillWidth: true
                secondary: true
                text: row.detail
                elide: Text.ElideRight
            }
        }
        Item {
            implicitWidth: 12
        }
        BorderedButton {
            id: exportButton
            objectName: row.identifier
            text: "Export copy"
            Accessible.name: "Export decrypted copy of " + row.name
            enabled: !row.vault.busy
            onClicked: row.vault.exportItem(row.itemId)
            PlainToolTip {
                visible: exportButton.hovered
                text: "Export a decrypted copy outside the vault"
            }
        }
    }
    Rectangle {
        visible: row.divider
        anchors.bottom: parent.bottom
        width: row.width
        height: 1
        color: AppPalette.border
    }
}
