import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Counts what is shown, pages through long lists and acts on the selection.
RowLayout {
    id: bar
    objectName: "library-bottom-bar"
    required property LibraryController library
    spacing: Kit.spacingRegular

    Item { implicitWidth: 14 }

    // What a search found, which a screen reader is told once the search settled on the text
    // typed: the count line alone changes quietly.
    readonly property string searchOutcome: !bar.library.searching ? ""
        : bar.library.contentState === LibraryController.NoMatches ? "No matching files"
        : bar.library.contentState === LibraryController.Unavailable ? UnavailableLibrary.title
        : bar.library.contentState === LibraryController.Files ? bar.library.bottomCount : ""
    // Heard as a search settles, and only then: a page made while its search runs shows the line
    // before any outcome.
    Connections {
        target: bar.library
        function onSearchSettled() {
            KitAccessibility.alert(countLine);
        }
    }

    // Kit text, not a label: a label's class reads it as plain text once a screen reader starts.
    KitText {
        id: countLine
        objectName: "library-count"
        // Heard only when a search's outcome is told; a reader learns the role once.
        readonly property bool accessibleToldOnly: true
        Accessible.role: Accessible.AlertMessage
        Accessible.name: bar.searchOutcome.length > 0 ? bar.searchOutcome : countLine.text
        text: bar.library.bottomCount
        textFormat: Text.PlainText
        font.pixelSize: Kit.caption
        color: AppPalette.secondaryText
        Layout.topMargin: Kit.spacingRegular
        Layout.bottomMargin: Kit.spacingRegular
    }

    // What a Trash or Rename confirmed from the library did: the files only leave the list or
    // change their names otherwise.
    KitText {
        id: outcomeLine
        objectName: "library-action-outcome"
        visible: text.length > 0
        text: bar.library.actionOutcome
        textFormat: Text.PlainText
        font.pixelSize: Kit.caption
        color: AppPalette.secondaryText
        Accessible.role: Accessible.AlertMessage
        Accessible.name: outcomeLine.text
    }
    Connections {
        target: bar.library
        function onActionOutcomeChanged() {
            if (outcomeLine.text.length > 0)
                KitAccessibility.alert(outcomeLine);
        }
    }
    LibraryLinkButton {
        objectName: "library-load-more-files"
        visible: bar.library.showsLoadMoreFiles
        enabled: bar.library.hasCurrentFilters
        text: "Load more files"
        onClicked: bar.library.loadMoreFiles()
    }

    LibraryLinkButton {
        objectName: "library-load-more-matches"
        visible: bar.library.showsLoadMoreMatches
        enabled: bar.library.hasCurrentFilters && !bar.library.loadingMoreMatches
        text: bar.library.loadingMoreMatches ? "Loading…" : "Load more matches"
        ToolTip.text: "Search the next batch of matching files in your index."
        ToolTip.visible: hovered
        onClicked: bar.library.loadMoreMatches()
    }

    RowLayout {
        visible: bar.library.selectedCount > 0
        spacing: Kit.spacingRegular
        Label {
            objectName: "library-selected-count"
            text: "· " + bar.library.selectedCount + " selected"
            textFormat: Text.PlainText
            font.pixelSize: Kit.caption
            color: AppPalette.secondaryText
        }
        LibraryLinkButton {
            objectName: "library-copy-text"
            text: bar.library.isCopyingText ? "Copying…" : "Copy text"
            enabled: !bar.library.isCopyingText
            ToolTip.text: "Copy readable text from all selected files (Shift+Ctrl+C)"
            ToolTip.visible: hovered
            onClicked: bar.library.copyText()
        }
        LibraryLinkButton {
            objectName: "library-review-trash"
            text: "Review Trash…"
            onClicked: bar.library.reviewTrash()
        }
    }

    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: bar.library.selectedCount > 0 && !bar.library.isCopyingText
        onActivated: bar.library.copyText()
    }

    Item { Layout.fillWidth: true }

    Label {
        objectName: "library-hint"
        text: bar.library.hint
        textFormat: Text.PlainText
        font.pixelSize: Kit.caption2
        color: AppPalette.secondaryText
        maximumLineCount: 2
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
        Layout.maximumWidth: 360
    }

    Item { implicitWidth: 14 }
}
