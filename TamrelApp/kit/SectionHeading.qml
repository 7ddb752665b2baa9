import QtQuick
import Tamrel

// A page's title and subtitle: the title reads as a heading, the subtitle as the text under it. As wide as its texts unless
// given a width, in which they wrap. Placed by hand under the title's real height: a layout can
// keep a stale height for a title that re-wraps when its width settles.
Item {
    id: heading
    property string title
    property string subtitle
    readonly property real spacing: 7

    implicitWidth: Math.max(titleText.implicitWidth, subtitleText.implicitWidth)
    implicitHeight: titleText.height + heading.spacing + subtitleText.height

    Text {
        id: titleText
        objectName: "section-heading-title"
        width: heading.width
        text: heading.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.pageTitle
        font.weight: Font.DemiBold
        font.letterSpacing: -0.6
        color: AppPalette.text
        Accessible.role: Accessible.Heading
        Accessible.name: heading.title
    }
    Text {
        id: subtitleText
        objectName: "section-heading-subtitle"
        y: titleText.height + heading.spacing
        width: heading.width
        text: heading.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Kit.callout
        color: AppPalette.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: heading.subtitle
        Accessible.ignored: heading.subtitle.length === 0
    }
}
