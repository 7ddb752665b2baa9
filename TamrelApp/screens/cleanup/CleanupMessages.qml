pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The notice and error lines under the categories.
ColumnLayout {
    id: section

    required property CleanupController cleanup

    // A run's outcome shows beside the list instead (CleanupCandidateList).
    readonly property bool showsNotice: section.cleanup.notice !== "" && section.cleanup.notice !== section.cleanup.outcome
    // An error said elsewhere already (a refused tick, at its box). The sentence of a data folder
    // held elsewhere is the empty state's.
    property string saidElsewhere: ""
    readonly property bool showsError: section.cleanup.error !== "" && section.cleanup.error !== section.cleanup.outcome
                                       && section.cleanup.error !== section.saidElsewhere
                                       && section.cleanup.error !== UnavailableLibrary.refusal

    visible: section.showsNotice || section.showsError
    spacing: Kit.spacingWide
    RowLayout {
        visible: section.showsNotice
        Layout.fillWidth: true
        spacing: Kit.spacingSmall
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            symbol: "info.circle"
            color: AppPalette.secondaryText
        }
        KitText {
            objectName: "cleanup-notice"
            Layout.fillWidth: true
            text: section.cleanup.notice
            secondary: true
            wrapMode: Text.Wrap
            font.pixelSize: Kit.callout
        }
    }
    RowLayout {
        visible: section.showsError
        Layout.fillWidth: true
        spacing: Kit.spacingSmall
        SymbolIcon {
            Layout.alignment: Qt.AlignTop
            symbol: "exclamationmark.circle"
            color: Kit.red
        }
        TextEdit {
            objectName: "cleanup-error"
            Layout.fillWidth: true
            text: section.cleanup.error
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: Kit.callout
            color: Kit.red
            Accessible.role: Accessible.StaticText
            Accessible.name: section.cleanup.error
        }
    }
}
