pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// One row of the sidebar, drawn by its kind: the brand, an entry, a divider, the Locations
// header, the connection message, a connected folder, the More toggle or a saved search.
Item {
    id: row
    required property int index
    required property int kind
    required property string title
    required property string symbol
    required property string count
    required property string identifier
    required property bool active
    required property string path
    required property bool scanning
    required property bool unavailable
    required property bool expanded
    required property SidebarModel rows

    implicitHeight: row.part ? row.part.implicitHeight : 0

    // Only the part of the row's kind is made: a row made with every kind's part laid out and
    // hidden took most of the window's first frame. (A Loader would make it in a context of its
    // own, where a part that reads the row cannot be made.)
    property Item part: null
    function partOfKind(): Component {
        switch (row.kind) {
        case SidebarModel.Brand: return brandPart;
        case SidebarModel.Entry: return entryPart;
        case SidebarModel.Locations: return locationsPart;
        case SidebarModel.Message: return messagePart;
        case SidebarModel.Folder: return folderPart;
        case SidebarModel.More: return morePart;
        case SidebarModel.Search: return searchPart;
        default: return dividerPart;
        }
    }
    function makePart() {
        if (row.part)
            row.part.destroy();
        row.part = row.partOfKind().createObject(row) as Item;
    }
    Component.onCompleted: row.makePart()
    // A row whose kind changes after it was made makes the part of its new kind.
    onKindChanged: {
        if (row.part)
            row.makePart();
    }

    Component {
        id: brandPart
        Item {
            id: brand
            width: row.width
            implicitHeight: brandRow.implicitHeight + 32
            Row {
                id: brandRow
                x: 13
                y: 14
                spacing: Kit.spacingRegular
                BrandMark {
                    objectName: row.kind === SidebarModel.Brand ? "sidebar-brand-mark" : ""
                    size: 30
                    anchors.verticalCenter: parent.verticalCenter
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.sheetTitle
                    font.weight: Font.DemiBold
                    color: AppPalette.text
                }
            }
        }
    }

    // Whether the row's title is cut short: an entry or a saved search then shows it whole as a
    // tooltip.
    property bool titleCut: false

    // Gives the keyboard to the row when it is the entry of the current section.
    function takeFocus(): bool {
        const entry = row.part;
        if (row.kind !== SidebarModel.Entry || !row.active || !entry || !entry.visible)
            return false;
        // Tamrel moves the keyboard here (at the start, after a sheet): the ring shows where.
        Kit.placeKeyboard(entry);
        return true;
    }

    // What Up and Down move within: the whole sidebar, the list and the settings entries pinned
    // below it alike.
    property Item stepScope: row.ListView.view

    // Up and Down move to the sidebar's row before or after that takes the keyboard, and stop at
    // the ends of the sidebar.
    function stepFocus(from: Item, forward: bool) {
        const scope = row.stepScope;
        const next = from.nextItemInFocusChain(forward);
        let inside = next;
        while (inside && inside !== scope)
            inside = inside.parent;
        if (!next || next === from || !scope || inside !== scope)
            return;
        // The focus chain goes round from the last row to the first: that is no step.
        const here = from.mapToItem(scope, 0, 0).y;
        const there = next.mapToItem(scope, 0, 0).y;
        if (forward ? there > here : there < here)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    Component {
        id: entryPart
        AbstractButton {
            id: entry
            Accessible.selectable: true
            Accessible.selected: row.active
            Keys.onReturnPressed: entry.clicked()
            Keys.onEnterPressed: entry.clicked()
            Keys.onUpPressed: row.stepFocus(entry, false)
            Keys.onDownPressed: row.stepFocus(entry, true)

            FocusRing {
                shown: entry.visualFocus
                cornerRadius: Kit.radiusGlass
            }
            width: row.width
            objectName: row.kind === SidebarModel.Entry ? row.identifier : ""
            text: row.title
            Accessible.name: row.title
            // A screen reader's Press acts as a click.
            Accessible.onPressAction: entry.clicked()
            hoverEnabled: true
            leftPadding: Kit.spacingMedium
            rightPadding: Kit.spacingMedium
            topPadding: Kit.spacingSnug
            bottomPadding: Kit.spacingSnug
            onClicked: row.rows.activate(row.index)

            background: SidebarSelection {
                active: row.active
            }
            PlainToolTip {
                objectName: row.kind === SidebarModel.Entry ? row.identifier + "-tip" : ""
                text: row.title
                visible: row.titleCut && (entry.hovered || entry.visualFocus)
            }
            contentItem: RowLayout {
                spacing: Kit.spacingMedium
                SymbolIcon {
                    Layout.preferredWidth: 19
                    symbol: row.symbol
                    size: 14
                    semibold: row.active
                    color: row.active ? AppPalette.accent : AppPalette.secondaryText
                }
                KitText {
                    objectName: "sidebar-row-title"
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    onTruncatedChanged: row.titleCut = truncated
                    font.pixelSize: Kit.body
                    font.weight: row.active ? Font.DemiBold : Font.Normal
                    color: AppPalette.text
                }
                KitText {
                    objectName: row.kind === SidebarModel.Entry ? row.identifier + "-count" : ""
                    visible: row.count.length > 0
                    text: row.count
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    color: Kit.tertiary
                }
            }
        }
    }

    Component {
        id: dividerPart
        Item {
            id: divider
            width: row.width
            implicitHeight: 21
            Rectangle {
                x: 13
                width: parent.width - 26
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: Kit.alpha(AppPalette.border, 0.8)
            }
        }
    }

    Component {
        id: locationsPart
        Item {
            id: locations
            width: row.width
            implicitHeight: locationsRow.implicitHeight + 6
            RowLayout {
                id: locationsRow
                x: 13
                width: parent.width - 26
                KitText {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.caption
                    color: AppPalette.secondaryText
                }
                PressButton {
                    id: connectButton
                    objectName: row.kind === SidebarModel.Locations ? "sidebar-connect-folder" : ""
                    Keys.onUpPressed: row.stepFocus(connectButton, false)
                    Keys.onDownPressed: row.stepFocus(connectButton, true)
                    text: "Connect folder"
                    // A folder connected while another Tamrel holds the data folder could not be
                    // kept.
                    enabled: !UnavailableLibrary.waiting
                    ToolTip.visible: hovered
                    ToolTip.text: "Connect folder"
                    onClicked: row.rows.connectFolder()
                    contentItem: SymbolIcon {
                        symbol: "plus"
                        size: 13
                        color: AppPalette.secondaryText
                    }
                }
            }
        }
    }

    Component {
        id: messagePart
        Item {
            id: message
            width: row.width
            implicitHeight: messageText.implicitHeight + 5
            KitText {
                id: messageText
                objectName: row.kind === SidebarModel.Message ? row.identifier : ""
                x: 13
                width: parent.width - 26
                text: row.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Kit.caption2
                color: AppPalette.secondaryText
                Accessible.name: row.title
            }
        }
    }

    Component {
        id: folderPart
        AbstractButton {
            id: folder
            Keys.onReturnPressed: folder.clicked()
            Keys.onEnterPressed: folder.clicked()
            Keys.onUpPressed: row.stepFocus(folder, false)
            Keys.onDownPressed: row.stepFocus(folder, true)

            FocusRing {
                shown: folder.visualFocus
                cornerRadius: Kit.radiusGlass
            }
            width: row.width
            objectName: row.kind === SidebarModel.Folder ? "sidebar-folder-" + row.index : ""
            text: row.title
            Accessible.name: row.title
            hoverEnabled: true
            PlainToolTip {
                objectName: row.kind === SidebarModel.Folder ? "sidebar-folder-tooltip-" + row.index : ""
                text: row.path
                visible: folder.hovered
                delay: 0
            }
            leftPadding: Kit.spacingGutter
            rightPadding: Kit.spacingGutter
            topPadding: Kit.spacingSnug
            bottomPadding: Kit.spacingSnug
            onClicked: row.rows.activate(row.index)

            contentItem: RowLayout {
                spacing: Kit.spacingAmple
                SymbolIcon {
                    symbol: row.symbol
                    size: 17
                    color: AppPalette.accent
                }
                Column {
                    Layout.fillWidth: true
                    spacing: Kit.spacingFine
                    KitText {
                        width: parent.width
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: Kit.body
                        color: AppPalette.text
                    }
                    KitText {
                        visible: row.scanning
                        text: "Scanning…"
                        textFormat: Text.PlainText
                        font.pixelSize: Kit.caption2
                        color: AppPalette.secondaryText
                    }
                }
                Spinner {
                    visible: row.scanning
                    running: row.scanning
                    implicitWidth: 14
                    implicitHeight: 14
                    padding: 0
                    label: "Scanning " + row.title
                }
                SymbolIcon {
                    objectName: row.kind === SidebarModel.Folder ? "sidebar-folder-unavailable" : ""
                    visible: row.unavailable
                    symbol: "exclamationmark.circle"
                    size: 13
                    color: Kit.orange
                }
            }
        }
    }

    Component {
        id: morePart
        AbstractButton {
            id: more
            Keys.onReturnPressed: more.clicked()
            Keys.onEnterPressed: more.clicked()
            Keys.onUpPressed: row.stepFocus(more, false)
            Keys.onDownPressed: row.stepFocus(more, true)

            FocusRing {
                shown: more.visualFocus
                cornerRadius: Kit.radiusGlass
            }
            width: row.width
            objectName: row.kind === SidebarModel.More ? row.identifier : ""
            text: row.title
            Accessible.name: row.title
            // Said as the entry's expanded or collapsed state.
            property bool accessibleExpanded: row.expanded
            onAccessibleExpandedChanged: KitAccessibility.expansionChanged(more)
            leftPadding: Kit.spacingGutter
            rightPadding: Kit.spacingGutter
            topPadding: Kit.spacingCompact
            bottomPadding: Kit.spacingCompact
            onClicked: row.rows.activate(row.index)

            contentItem: RowLayout {
                spacing: Kit.spacingCompact
                SymbolIcon {
                    symbol: row.symbol
                    size: Kit.caption2
                    color: AppPalette.secondaryText
                }
                KitText {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: Kit.callout
                    color: AppPalette.text
                }
            }
        }
    }

    Component {
        id: searchPart
        AbstractButton {
            id: search
            Accessible.selectable: true
            Accessible.selected: row.active
            Keys.onReturnPressed: search.clicked()
            Keys.onEnterPressed: search.clicked()
            Keys.onUpPressed: row.stepFocus(search, false)
            Keys.onDownPressed: row.stepFocus(search, true)

            FocusRing {
                shown: search.visualFocus
                cornerRadius: Kit.radiusGlass
            }
            PlainToolTip {
                text: row.title
                visible: row.titleCut && (search.hovered || search.visualFocus)
            }
            width: row.width
            objectName: row.kind === SidebarModel.Search ? "sidebar-saved-search-" + row.index : ""
            text: row.title
            Accessible.name: row.title
            // The same insets, symbol column and gap as the entries above, so the titles line up.
            leftPadding: Kit.spacingMedium
            rightPadding: Kit.spacingMedium
            topPadding: Kit.spacingSnug
            bottomPadding: Kit.spacingSnug
            onClicked: row.rows.activate(row.index)

            background: SidebarSelection {
                active: row.active
            }
            contentItem: RowLayout {
                spacing: Kit.spacingMedium
                SymbolIcon {
                    Layout.preferredWidth: 19
                    symbol: row.symbol
                    size: Kit.callout
                    color: row.active ? AppPalette.accent : AppPalette.secondaryText
                }
                KitText {
                    objectName: "sidebar-row-title"
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    onTruncatedChanged: row.titleCut = truncated
                    font.pixelSize: Kit.callout
                    font.weight: row.active ? Font.DemiBold : Font.Normal
                    color: row.active ? AppPalette.accent : AppPalette.text
                }
            }
        }
    }
}
