import QtQuick
import QtQuick.Layouts
import Tamrel

// A section of a page: its heading, an optional short line beside it, a link at the end of the
// heading row that leads to the whole list (when `moreTitle` is set), and the section's content
// (a card list or a grid of cards) below.
ColumnLayout {
    id: section

    property string title
    property string subtitle
    property string moreTitle
    property string moreName
    signal moreActivated

    default property alias content: body.data

    spacing: Kit.spacingSection

    RowLayout {
        objectName: "section-heading-row"
        Layout.fillWidth: true
        spacing: section.subtitle.length > 0 ? Kit.spacingCompact : Kit.spacingNarrow

        SectionTitle {
            Layout.fillWidth: section.subtitle.length === 0
            text: section.title
        }
        FootnoteText {
            Layout.fillWidth: true
            visible: section.subtitle.length > 0
            secondary: true
            text: section.subtitle
            elide: Text.ElideRight
        }
        MoreLink {
            objectName: section.moreName
            visible: section.moreTitle.length > 0
            text: section.moreTitle
            onClicked: section.moreActivated()
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 0
    }
}
