import QtQuick
import QtQuick.Layouts
import Tamrel

// A page's title and subtitle, read by accessibility as one text. As wide as its texts unless
// given a width, in which they wrap.
ColumnLayout {
    id: heading
    property string title
    property string subtitle

    spacing: 7
    Accessible.role: Accessible.StaticText
    Accessible.name: heading.title + ", " + heading.subtitle

    Text {
        objectName: "section-heading-title"
        Layout.fillWidth: true
        text: heading.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.pageTitle
        font.weight: Font.DemiBold
        font.letterSpacing: -0.6
        color: AppPalette.text
        Accessible.ignored: true
    }
    Text {
        objectName: "section-heading-subtitle"
        Layout.fillWidth: true
        text: heading.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.callout
        color: AppPalette.secondaryText
        Accessible.ignored: true
    }
}
