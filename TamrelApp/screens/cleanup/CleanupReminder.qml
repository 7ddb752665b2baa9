pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The closing reminder: review first, moves to Trash only.
RowLayout {
    id: section

    required property CleanupController cleanup

    Layout.fillWidth: true
    spacing: Kit.spacingSmall
    SymbolIcon {
        symbol: "checkmark.shield"
        color: AppPalette.secondaryText
    }
    KitText {
        Layout.fillWidth: true
        text: "Review first. Moves to Trash only. Large or old does not mean unnecessary."
        secondary: true
        wrapMode: Text.Wrap
        font.pixelSize: Kit.caption
    }
}
