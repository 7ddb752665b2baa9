import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Under a long list: how many of how many entries show, and "Load more" while some are hidden.
RowLayout {
    id: footer
    objectName: "paging-footer"

    required property PageWindow page
    // The "Load more" button's name for tests and accessibility, such as "timeline-load-more".
    property string identifier: "load-more"
    // Whether the count is what a search found, which `tellCount` tells a screen reader; heard
    // only then. Set once: a reader learns an element's role once.
    property bool countIsOutcome: false

    function tellCount() {
        KitAccessibility.alert(countLine);
    }

    spacing: Kit.spacingCompact

    KitText {
        id: countLine
        objectName: footer.identifier + "-count"
        readonly property bool accessibleToldOnly: true
        Accessible.role: footer.countIsOutcome ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: countLine.text
        text: footer.page.countText
        textFormat: Text.PlainText
        font.pixelSize: Kit.footnote
        color: AppPalette.secondaryText
        Layout.alignment: Qt.AlignVCenter
    }

    Item {
        Layout.fillWidth: true
    }

    Button {
        objectName: footer.identifier
        Accessible.name: "Load more"
        visible: footer.page.hasMore
        text: "Load more"
        font.pixelSize: Kit.footnote
        Layout.alignment: Qt.AlignVCenter
        onClicked: footer.page.loadMore()
    }
}
