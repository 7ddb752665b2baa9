pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tamrel

// A drop-down of texts whose highlighted option fills with the theme's accent under the text
// colour made for it, in every theme and scheme.
ComboBox {
    id: box

    // The chosen option, read after the box's name ("Sort", then "Recent"); the text drawn in
    // the box is not an element of its own.
    Item {
        objectName: "kit-combo-value"
        anchors.fill: parent
        Accessible.role: Accessible.StaticText
        Accessible.name: box.displayText
    }
    // The chosen option's text, drawn plainly: the style's text field belongs to editable boxes
    // (none here), and a screen reader would find it as a nameless, disabled field.
    // The indicator's box is wider than the chevron it draws: the text may run into its empty
    // leading part, so "Recently modified" fits the 160-pixel sort box whole.
    rightPadding: box.mirrored || !box.indicator ? box.padding
                                                  : box.padding + box.indicator.width - 8
    leftPadding: !box.mirrored || !box.indicator ? box.padding
                                                  : box.padding + box.indicator.width - 8
    contentItem: Text {
        leftPadding: box.mirrored ? 1 : 12
        rightPadding: box.mirrored ? 12 : 1
        text: box.displayText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font: box.font
        color: AppPalette.text
        Accessible.ignored: true
        onTruncatedChanged: box.choiceCut = truncated
    }
    // A choice the box cuts short shows whole as a tooltip, to the mouse and the keyboard.
    property bool choiceCut: false
    PlainToolTip {
        objectName: "kit-combo-tip"
        text: box.displayText
        visible: box.choiceCut && (box.hovered || box.visualFocus) && !box.popup.visible
    }
    // The list of options reads as a menu named like the box.
    Connections {
        target: box.popup
        function onAboutToShow() {
            KitAccessibility.namePopup(box.popup, box.Accessible.name);
        }
        // The box kept the keyboard while its list was open, so no focus moves as the list
        // closes: a reader, last on an option, is told it is back on the box (with its choice).
        function onAboutToHide() {
            box.keyboardBack = box.activeFocus;
        }
        function onClosed() {
            if (box.keyboardBack && box.activeFocus)
                KitAccessibility.announceCurrent(box);
            box.keyboardBack = false;
        }
    }
    property bool keyboardBack: false
    // The arrow keys choose on the closed box too: a screen reader hears the new choice. A choice
    // made in the open list is heard as the box takes the keyboard back.
    onActivated: {
        if (!box.popup.visible)
            KitAccessibility.choiceChanged(box);
    }

    delegate: ItemDelegate {
        id: option
        required property int index
        required property string modelData
        objectName: "kit-combo-option-" + option.index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: option.modelData
        highlighted: box.highlightedIndex === option.index
        // An option that scrolls under the pointer, or lies there as the list opens, takes no
        // highlight from the arrows' option: only a pointer that moves does.
        hoverEnabled: box.hoverEnabled && PopupHover.leads
        // The option the arrows reach in the open list is where a screen reader is, selected; the
        // keyboard itself stays with the box.
        Accessible.selectable: true
        Accessible.selected: option.highlighted
        readonly property bool accessibleFocused: option.highlighted && box.popup.opened
        onAccessibleFocusedChanged: {
            if (option.accessibleFocused)
                KitAccessibility.announceCurrent(option);
        }
        property bool textCut: false
        PlainToolTip {
            text: option.text
            visible: option.textCut && option.highlighted
        }
        contentItem: Text {
            text: option.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            onTruncatedChanged: option.textCut = truncated
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Kit.body
            font.weight: box.currentIndex === option.index ? Font.DemiBold : Font.Normal
            color: option.highlighted ? AppPalette.onAccent : AppPalette.text
        }
        background: Rectangle {
            implicitHeight: 32
            color: option.highlighted ? AppPalette.accent : "transparent"
        }
    }
}
