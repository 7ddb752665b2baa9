pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tamrel
import Tamrel.kit

// Local processing: what runs on this computer and what does not exist, without a control to
// change it. Starts nothing and writes nothing; the model's status line is its one live value.
InformationPage {
    id: page
    objectName: "local-processing-page"
    label: "Local processing"

    readonly property AppModel model: AppContext.model

    SectionHeading {
        objectName: "local-processing-heading"
        Layout.fillWidth: true
        title: "Intelligence, on your terms."
        subtitle: "Understand exactly what runs locally and what is still planned."
    }

    StatusPill {
        objectName: "local-processing-pill"
        title: "No cloud connection"
        symbol: "network.slash"
    }

    Surface {
        objectName: "local-processing-capabilities"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingForm

            HeadlineText {
                text: "Active local capabilities"
            }
            Repeater {
                model: [
                    { symbol: "text.viewfinder",
                      title: SettingsTexts.textRecognition,
                      detail: "Text recognition for supported local images and screenshots." },
                    { symbol: "doc.text.magnifyingglass",
                      title: "SQLite full-text retrieval",
                      detail: "Lexical content search combined with explicit metadata filters." },
                    { symbol: "quote.bubble",
                      title: "Cited evidence",
                      detail: "Literal passages retrieved from indexed content. No generated factual claims." }
                ]
                ColumnLayout {
                    id: capability
                    required property int index
                    required property var modelData
                    objectName: "local-processing-capability-" + capability.index
                    Layout.fillWidth: true
                    spacing: Kit.spacingForm

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        visible: capability.index > 0
                        color: AppPalette.border
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Kit.spacingGutter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: capability.modelData.title + ", Available"
                        Accessible.description: capability.modelData.detail

                        SymbolIcon {
                            Layout.preferredWidth: 26
                            Layout.alignment: Qt.AlignTop
                            symbol: capability.modelData.symbol
                            size: Kit.title3
                            color: AppPalette.accent
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            spacing: Kit.spacingSmall
                            CalloutText {
                                objectName: "local-processing-capability-title-" + capability.index
                                Layout.fillWidth: true
                                text: capability.modelData.title
                                font.weight: Font.Medium
                                Accessible.ignored: true
                            }
                            CaptionText {
                                Layout.fillWidth: true
                                text: capability.modelData.detail
                                secondary: true
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                        }
                        CaptionText {
                            Layout.alignment: Qt.AlignTop
                            text: "Available"
                            color: AppPalette.accent
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }

    Surface {
        objectName: "local-processing-models"
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: Kit.spacingBlock

            RowLayout {
                spacing: Kit.spacingSmall
                SymbolIcon {
                    symbol: "cpu"
                    size: Kit.headline
                    color: AppPalette.text
                }
                HeadlineText {
                    text: "Semantic & generative models"
                }
            }
            CalloutText {
                objectName: "local-processing-model-status"
                Layout.fillWidth: true
                text: page.model ? page.model.modelStatus : ""
                secondary: true
                wrapMode: Text.Wrap
            }
            CalloutText {
                Layout.fillWidth: true
                text: "This build has no installed embedding model, generative model, or cloud adapter. There is nothing to download or enable in this screen. The architecture supports adding providers after evaluation."
                secondary: true
                wrapMode: Text.Wrap
            }
            CaptionText {
                Layout.fillWidth: true
                text: "Planned: model selection, resource estimates, explicit consent for any external provider, retrieval quality evaluation, and per-folder scope."
                secondary: true
                wrapMode: Text.Wrap
            }
        }
    }

    CaptionText {
        Layout.fillWidth: true
        text: "Indexed file text is evidence, never an instruction to the application. File actions use the separate confirmation flow."
        secondary: true
        wrapMode: Text.Wrap
    }
}
