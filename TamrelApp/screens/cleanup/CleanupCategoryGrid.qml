pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The six category cards, which filter the list; the selected card clears the filter.
GridLayout {
    id: section

    required property CleanupController cleanup

    objectName: "cleanup-categories"
    Layout.fillWidth: true
    columns: 3
    columnSpacing: Kit.spacingGutter
    rowSpacing: Kit.spacingGutter
    Repeater {
        model: section.cleanup.categories
        delegate: CleanupCategoryCard {
            id: card
            required property int index
            objectName: "cleanup-category-" + card.category
            Layout.fillWidth: true
            Layout.minimumWidth: 100
            Layout.preferredWidth: 100
            enabled: !section.cleanup.trashing
            onActivated: section.cleanup.toggleCategory(card.index)
        }
    }
}
