import QtQml
import QtQuick
import Tamrel

// Stands in for a section whose page is not built yet; it is named after the section.
Item {
    id: placeholder
    objectName: "section-placeholder"

    readonly property AppModel model: AppContext.model
    readonly property int section: placeholder.model ? placeholder.model.section : 0

    KitText {
        objectName: "section-placeholder-title"
        anchors.centerIn: parent
        text: SectionPages.title(placeholder.section)
        textFormat: Text.PlainText
        font.pixelSize: Kit.title1
        font.weight: Font.DemiBold
        color: AppPalette.secondaryText
    }
}
