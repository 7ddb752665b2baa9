pragma ComponentBehavior: Bound

import QtQml
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// Settings: the theme, the appearance and the Quick Search hot key, library updates with the
// advanced indexing options, and the saved searches. Every choice takes effect at once; scans
// start only from "Rescan" and "Apply & rescan".
InformationPage {
    id: page
    objectName: "settings-page"
    label: "Settings"

    readonly property AppModel model: AppContext.model
    // Page state, back to its start each time the section is shown.
    property bool advancedOptionsExpanded: false

    SettingsController {
        id: settings
        model: page.model
    }

    SectionHeading {
        objectName: "settings-heading"
        Layout.fillWidth: true
        title: "Make it your workspace."
        subtitle: SettingsTexts.settingsSubtitle
    }

    // While another Tamrel holds the data folder, no choice here could be kept: the cards below
    // take no input, and this says why.
    Surface {
        objectName: "settings-waiting"
        visible: UnavailableLibrary.waiting
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingNarrow

            HeadlineText {
                objectName: "settings-waiting-title"
                Layout.fillWidth: true
                text: UnavailableLibrary.title
                wrapMode: Text.Wrap
            }
            CalloutText {
                objectName: "settings-waiting-message"
                Layout.fillWidth: true
                text: UnavailableLibrary.message
                secondary: true
                wrapMode: Text.Wrap
            }
        }
    }

    // The theme cards.
    Surface {
        objectName: "settings-theme-card"
        enabled: !UnavailableLibrary.waiting
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingBlock

            HeadlineText {
                text: "Theme"
            }
            CalloutText {
                Layout.fillWidth: true
                text: "Choose the mood for your workspace."
                secondary: true
                wrapMode: Text.Wrap
            }
            // The theme cards in rows, each a column wide, placed by a positioner: Qt 6.4's
            // GridLayout leaves cards made after its parent layout completed all in one place,
            // as the page is made a slice at a time.
            Flow {
                id: themeGrid
                objectName: "settings-theme-grid"
                readonly property int columns: Math.max(1, Math.floor(
                    (themeGrid.width + Kit.spacingForm) / (200 + Kit.spacingForm)))
                readonly property real cardWidth: Math.floor(
                    (themeGrid.width - (themeGrid.columns - 1) * Kit.spacingForm) / themeGrid.columns)
                Layout.fillWidth: true
                Layout.topMargin: Kit.spacingNarrow
                Layout.bottomMargin: Kit.spacingNarrow
                spacing: Kit.spacingForm

                Repeater {
                    model: settings.themeCards
                    ThemeChoiceCard {
                        required property var modelData
                        width: themeGrid.cardWidth
                        theme: modelData.raw
                        name: modelData.name
                        summary: modelData.description
                        isSelected: settings.themeChoice === modelData.raw
                        onClicked: settings.chooseTheme(modelData.raw)
                    }
                }
            }
            CaptionText {
                Layout.fillWidth: true
                text: "Midnight always uses dark appearance. Minimal and Lilac follow your appearance setting."
                secondary: true
                wrapMode: Text.Wrap
            }
        }
    }

    // Appearance and the hot key.
    Surface {
        objectName: "settings-appearance-card"
        enabled: !UnavailableLibrary.waiting
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingLarge

            HeadlineText {
                text: "Appearance & shortcuts"
            }
            RowLayout {
                Layout.fillWidth: true
                KitText {
                    Layout.fillWidth: true
                    text: "Appearance"
                }
                RowLayout {
                    id: appearance
                    objectName: "settings-appearance"
                    // A layout fills its row unless told otherwise.
                    Layout.fillWidth: false
                    Layout.preferredWidth: Kit.scaled(260)
                    spacing: Kit.spacingTight
                    enabled: settings.appearanceEnabled
                    Accessible.role: Accessible.Grouping
                    Accessible.name: "Appearance"

                    Repeater {
                        model: settings.appearanceLabels
                        BorderedButton {
                            required property int index
                            required property string modelData
                            objectName: "settings-appearance-" + modelData.toLowerCase()
                            Layout.fillWidth: true
                            text: modelData
                            prominent: settings.appearanceIndex === index
                            accessibleRole: Accessible.RadioButton
                            accessibleChecked: settings.appearanceIndex === index
                            onClicked: settings.chooseAppearance(index)
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppPalette.border
            }
            RowLayout {
                Layout.fillWidth: true
                KitText {
                    Layout.fillWidth: true
                    text: "Quick Search shortcut"
                }
                KitComboBox {
                    id: shortcut
                    objectName: "settings-shortcut"
                    Layout.preferredWidth: Kit.scaled(200)
                    model: settings.shortcutLabels
                    currentIndex: settings.shortcutIndex
                    displayText: settings.shortcutIndex < 0 ? "" : shortcut.currentText
                    Accessible.name: "Quick Search shortcut"
                    onActivated: index => settings.chooseShortcut(index)
                }
            }
            CaptionText {
                objectName: "settings-shortcut-problem"
                Layout.fillWidth: true
                visible: settings.shortcutProblem.length > 0
                text: settings.shortcutProblem
                color: Kit.orange
                wrapMode: Text.Wrap
            }
            CaptionText {
                objectName: "settings-quick-search-note"
                Layout.fillWidth: true
                text: settings.quickSearchNote
                secondary: true
                wrapMode: Text.Wrap
            }
        }
    }

    // Library updates and the advanced indexing options.
    Surface {
        objectName: "settings-updates-card"
        enabled: !UnavailableLibrary.waiting
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingForm

            HeadlineText {
                text: "Library updates"
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Kit.spacingNarrow
                    CalloutText {
                        objectName: "settings-status-line"
                        text: settings.statusLine
                        font.weight: Font.Medium
                    }
                    CaptionText {
                        objectName: "settings-status-message"
                        Layout.fillWidth: true
                        text: settings.statusMessage
                        secondary: true
                        wrapMode: Text.Wrap
                    }
                }
                BorderedButton {
                    objectName: "settings-rescan"
                    Layout.alignment: Qt.AlignVCenter
                    text: settings.indexing ? "Pause" : "Rescan"
                    enabled: settings.hasRoots
                    onClicked: settings.rescanOrPause()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: AppPalette.border
            }
            PressButton {
                id: disclosure
                objectName: "settings-advanced-options"
                Layout.fillWidth: true
                text: "Advanced options"
                accessibleExpanded: page.advancedOptionsExpanded
                onClicked: page.advancedOptionsExpanded = !page.advancedOptionsExpanded
                contentItem: RowLayout {
                    spacing: Kit.spacingSmall
                    SymbolIcon {
                        symbol: page.advancedOptionsExpanded ? "chevron.down" : "chevron.right"
                        size: Kit.caption
                        color: AppPalette.secondaryText
                    }
                    KitText {
                        Layout.fillWidth: true
                        text: disclosure.text
                        Accessible.ignored: true
                    }
                }
            }
            ColumnLayout {
                objectName: "settings-advanced-content"
                Layout.fillWidth: true
                Layout.topMargin: Kit.spacingSection
                visible: page.advancedOptionsExpanded
                spacing: Kit.spacingSection

                KitSwitch {
                    objectName: "settings-developer-mode"
                    text: "Developer mode"
                    checked: settings.developerMode
                    Accessible.name: "Developer mode"
                    onToggled: settings.setDeveloperMode(checked)
                }
                CaptionText {
                    Layout.fillWidth: true
                    text: "Search text inside source code and configuration files on your next scan. Dependencies, credentials, hidden files, and excluded folders stay excluded."
                    secondary: true
                    wrapMode: Text.Wrap
                }
                CalloutText {
                    text: "Files and folders to skip"
                    font.weight: Font.Medium
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 110
                    radius: Kit.radiusInput
                    color: "transparent"
                    border.width: 1
                    border.color: Kit.alpha(AppPalette.border, 0.6)

                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: Kit.spacingNarrow

                        TextArea {
                            id: exclusionsEditor
                            objectName: "settings-exclusions"
                            // Set from the stored text, never bound to it, so typing is never
                            // overwritten; a change made elsewhere arrives while it is not edited.
                            property bool loading: false
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.NoWrap
                            font.family: "monospace"
                            font.pixelSize: Kit.caption
                            color: AppPalette.text
                            selectByMouse: true
                            background: null
                            Accessible.name: "Files and folders to skip, one name or path per line"
                            // Tab leaves the editor instead of typing a tab: names never hold one.
                            Keys.onTabPressed: exclusionsEditor.nextItemInFocusChain(true)
                                                   .forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: exclusionsEditor.nextItemInFocusChain(false)
                                                       .forceActiveFocus(Qt.BacktabFocusReason)
                            Component.onCompleted: exclusionsEditor.load()
                            onTextChanged: {
                                if (!exclusionsEditor.loading)
                                    settings.editExclusions(exclusionsEditor.text);
                            }
                            onActiveFocusChanged: {
                                if (!exclusionsEditor.activeFocus)
                                    settings.commitExclusions();
                            }
                            function load() {
                                exclusionsEditor.loading = true;
                                exclusionsEditor.text = settings.exclusions;
                                exclusionsEditor.loading = false;
                            }
                            Connections {
                                target: settings
                                function onExclusionsChanged() {
                                    if (!exclusionsEditor.activeFocus
                                            && exclusionsEditor.text !== settings.exclusions)
                                        exclusionsEditor.load();
                                }
                            }
                        }
                    }
                    FocusRing {
                        shown: exclusionsEditor.activeFocus
                        cornerRadius: Kit.radiusInput
                    }
                }
                CaptionText {
                    Layout.fillWidth: true
                    text: "Add one name or path per line, then rescan. Skipped items won\u2019t appear in your library; the original files stay where they are."
                    secondary: true
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Item {
                        Layout.fillWidth: true
                    }
                    BorderedButton {
                        objectName: "settings-apply-rescan"
                        text: "Apply & rescan"
                        enabled: settings.hasRoots && !settings.indexing
                        onClicked: settings.applyAndRescan()
                    }
                }
            }
        }
    }

    // Saved searches.
    Surface {
        objectName: "settings-searches-card"
        enabled: !UnavailableLibrary.waiting
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingSection

            HeadlineText {
                text: "Saved searches"
            }
            CalloutText {
                objectName: "settings-searches-empty"
                Layout.fillWidth: true
                visible: settings.savedSearchCount === 0
                text: "Save a search from All files to find it here and in the sidebar."
                secondary: true
                wrapMode: Text.Wrap
            }
            // Rows that come and go stand in a column, never straight in a layout: Qt 6.4's
            // layouts keep a destroyed row in their arrangement until their next one.
            Column {
                id: searchColumn
                Layout.fillWidth: true
                visible: searchRows.count > 0
                spacing: Kit.spacingSection

                Repeater {
                    id: searchRows
                    objectName: "settings-searches"
                    model: settings.savedSearches
                    RowLayout {
                        id: searchRow
                        required property int index
                        required property string name
                        required property string query
                        objectName: "settings-search-" + searchRow.index
                        width: searchColumn.width
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Kit.spacingTight
                            KitText {
                                Layout.fillWidth: true
                                text: searchRow.name
                                elide: Text.ElideRight
                            }
                            CaptionText {
                                Layout.fillWidth: true
                                text: searchRow.query
                                secondary: true
                                elide: Text.ElideRight
                            }
                        }
                        BorderedButton {
                            objectName: "settings-remove-search-" + searchRow.index
                            text: "Remove"
                            Accessible.name: "Remove " + searchRow.name
                            onClicked: settings.removeSearch(searchRow.index)
                        }
                    }
                }
            }
            RowLayout {
                objectName: "settings-searches-footer"
                Layout.fillWidth: true
                visible: settings.hasMoreSearches
                CaptionText {
                    objectName: "settings-searches-count"
                    Layout.fillWidth: true
                    text: settings.searchesShowingText
                    secondary: true
                }
                BorderedButton {
                    objectName: "settings-load-more-searches"
                    text: "Load 50 more"
                    onClicked: settings.loadMoreSearches()
                }
            }
        }
    }

    CaptionText {
        objectName: "settings-footer"
        text: SettingsTexts.footer
        secondary: true
    }
}
