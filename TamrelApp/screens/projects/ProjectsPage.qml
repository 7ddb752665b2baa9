pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrel
import Tamrel.kit
import Tamrel.views

// The projects: named sets of links to library files. A list of projects beside the chosen
// one's detail; new projects, names, files and deletions go through sheets, and a deletion can
// be undone from its notice or from "Project options".
Item {
    id: page
    objectName: "projects-page"

    readonly property AppModel model: AppContext.model

    // The keyboard focus back on the projects, with its ring: the list at the shown project, or
    // the button that creates the first one.
    function focusProjects() {
        Kit.placeKeyboard(screen.hasProjects ? projectList : createFirst);
    }

    // The window asks when the control that held the keyboard went.
    function placeLostFocus(): bool {
        return detailPane.visible && detailPane.placeLostFocus();
    }
    // Shown from elsewhere (a command), the page gives the keyboard to its projects, on the one
    // shown; with none, to its first control (the one that makes the first).
    function arrivalList(): Item {
        return projectList.visible && projectList.count > 0 ? projectList : null;
    }
    function arrivalSettled(): bool {
        return true;
    }
    signal arrivalChanged()

    ProjectsController {
        id: screen
        objectName: "projects-controller"
        model: page.model
    }

    // A new project is where the user is next: the sheet gives the keyboard to the list as it
    // closes, and a screen reader hears the project by its name there, once.
    Connections {
        target: screen
        function onProjectCreated() {
            nameSheet.returnFocus = projectList;
            createdProjectFocus.restart();
        }
    }
    // (The list tells its current project as it takes the keyboard.)
    Timer {
        id: createdProjectFocus
        interval: 0
        onTriggered: Kit.placeKeyboard(projectList)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Kit.spacingWide

        RowLayout {
            objectName: "project-header"
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingPage
            Layout.rightMargin: Kit.spacingPage
            Layout.topMargin: Kit.spacingPage
            spacing: Kit.spacingCompact

            SectionHeading {
                Layout.fillWidth: true
                title: "Your projects, all together."
                subtitle: "Keep related files in one place. Your originals stay where they are."
            }
            BorderedButton {
                objectName: "project-new"
                text: "New project"
                prominent: true
                // A project made while another Tamrel holds the data folder could not be kept.
                enabled: !UnavailableLibrary.waiting
                onClicked: screen.newProject()
            }
            PressButton {
                id: optionsButton
                objectName: "project-options"
                visible: screen.deleted.canRestore
                text: "Project options"
                focusRadius: Kit.radiusGlass
                implicitWidth: 28
                implicitHeight: 28
                onClicked: optionsMenu.popup(optionsButton, 0, optionsButton.height)
                contentItem: SymbolIcon {
                    symbol: "ellipsis.circle"
                    size: 18
                    color: AppPalette.secondaryText
                }
                PlainToolTip {
                    visible: optionsButton.hovered
                    text: "Project options"
                }
                Menu {
                    id: optionsMenu
                    objectName: "project-options-menu"
                    PlainMenuItem {
                        objectName: "project-restore-deleted"
                        text: screen.deleted.restoreLabel
                        onTriggered: screen.restore()
                    }
                }
            }
        }

        // After a deletion, for a few seconds and for as long as it holds the keyboard focus.
        // An alert: its Undo takes the focus as it appears and a screen reader announces it, so
        // the deletion is undone from the keyboard before the notice goes. Escape dismisses it.
        Rectangle {
            id: notice
            objectName: "project-deleted-notice"
            // The window's focus item, which moves at once from one of its buttons to the other.
            readonly property bool holdsFocus: notice.Window.activeFocusItem === undoButton
                                               || notice.Window.activeFocusItem === dismissButton
            visible: screen.deleted.shown || (notice.holdsFocus && screen.deleted.canRestore)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: screen.deleted.text
            onVisibleChanged: {
                if (!notice.visible)
                    return;
                undoButton.forceActiveFocus(Qt.TabFocusReason);
                KitAccessibility.alert(notice);
            }
            Keys.onEscapePressed: {
                page.focusProjects();
                screen.dismissNotice();
            }
            Layout.fillWidth: true
            Layout.leftMargin: Kit.spacingPage
            Layout.rightMargin: Kit.spacingPage
            implicitHeight: noticeRow.implicitHeight + 26
            radius: Kit.radiusField
            color: Kit.alpha(AppPalette.accent, 0.06)

            RowLayout {
                id: noticeRow
                anchors.fill: parent
                anchors.margins: Kit.spacingGutter
                spacing: Kit.spacingMedium
                SymbolIcon {
                    symbol: "trash"
                    color: AppPalette.accent
                }
                KitText {
                    objectName: "project-deleted-text"
                    Layout.fillWidth: true
                    text: screen.deleted.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: Kit.callout
                }
                BorderedButton {
                    id: undoButton
                    objectName: "project-undo-delete"
                    text: "Undo"
                    onClicked: {
                        screen.restore();
                        page.focusProjects();
                    }
                }
                PressButton {
                    id: dismissButton
                    objectName: "project-dismiss-delete"
                    text: "Dismiss deleted project notification"
                    focusRadius: Kit.radiusSheet
                    padding: Kit.spacingSnug
                    onClicked: {
                        page.focusProjects();
                        screen.dismissNotice();
                    }
                    contentItem: SymbolIcon {
                        symbol: "xmark"
                        size: 11
                        semibold: true
                        color: AppPalette.secondaryText
                    }
                    PlainToolTip {
                        visible: dismissButton.hovered
                        text: "Dismiss notification"
                    }
                }
            }
        }

        // No projects yet.
        ColumnLayout {
            objectName: "project-empty"
            visible: !screen.hasProjects
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Kit.spacingForm
            EmptyLibraryState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                symbol: UnavailableLibrary.waiting ? UnavailableLibrary.symbol : "rectangle.3.group"
                title: UnavailableLibrary.waiting ? UnavailableLibrary.title : "Make room for your next idea"
                message: UnavailableLibrary.waiting ? UnavailableLibrary.message
                                                    : "Create a project for a trip, a client, or your next big thing. Then pick files from your library to keep them together."
            }
            BorderedButton {
                id: createFirst
                objectName: "project-create-first"
                visible: !UnavailableLibrary.waiting
                Layout.alignment: Qt.AlignHCenter
                text: "Create your first project"
                prominent: true
                onClicked: screen.newProject()
            }
            Item { Layout.preferredHeight: Kit.spacingPage }
        }

        SplitView {
            objectName: "project-split"
            visible: screen.hasProjects
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal

            // The list clips its rows; its ring lies outside it, in room of its own, so that
            // nothing cuts it.
            Item {
                SplitView.minimumWidth: 190
                SplitView.preferredWidth: 220
                SplitView.maximumWidth: 280

                ListView {
                    id: projectList
                    objectName: "project-list"
                    anchors.fill: parent
                    anchors.margins: Kit.focusRingOutset + Kit.focusRingWidth
                    clip: true
                    model: screen.projects
                    currentIndex: screen.projects.rowOf(screen.selectedId)
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    Accessible.role: Accessible.List
                    Accessible.name: "Projects"
                    Keys.onUpPressed: screen.select(screen.projects.idAt(projectList.currentIndex - 1))
                    Keys.onDownPressed: screen.select(screen.projects.idAt(projectList.currentIndex + 1))

                    delegate: ProjectListRow {
                        id: projectRow
                        width: projectList.width
                        current: projectList.currentIndex === projectRow.index
                        onChosen: screen.select(projectRow.projectId)
                    }
                }

                FocusRing {
                    objectName: "project-list-ring"
                    anchors.fill: projectList
                    shown: projectList.activeFocus
                }
            }

            Item {
                SplitView.minimumWidth: 330
                SplitView.fillWidth: true
                ProjectDetailPane {
                    id: detailPane
                    anchors.fill: parent
                    visible: screen.shownId.length > 0
                    projects: screen
                }
            }
        }
    }

    ProjectNameSheet {
        id: nameSheet
        projects: screen
    }

    ProjectFilesSheet {
        projects: screen
    }

    // Asks before a project goes.
    Sheet {
        id: confirmDelete
        objectName: "project-delete-alert"
        title: "Delete project?"
        description: screen.deletion.message
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 380
        padding: Kit.spacingWide
        closePolicy: Popup.NoAutoClose
        visible: screen.deletion.confirming
        initialFocus: cancelDelete
        background: Rectangle {
            color: AppPalette.surface
            border.color: AppPalette.border
            radius: Kit.radiusSheet
        }

        ColumnLayout {
            width: confirmDelete.availableWidth
            spacing: Kit.spacingMedium
            KitText {
                text: confirmDelete.title
                font.pixelSize: Kit.title3
                font.weight: Font.DemiBold
            }
            // A name of great length is cut here, so the sentence and the buttons stay in the
            // window; the sheet's description gives a reader the whole message.
            KitText {
                objectName: "project-delete-message"
                Layout.fillWidth: true
                text: screen.deletion.shownMessage
                wrapMode: Text.Wrap
                secondary: true
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                BorderedButton {
                    id: cancelDelete
                    objectName: "project-cancel-delete"
                    text: "Cancel"
                    onClicked: screen.cancelDelete()
                }
                BorderedButton {
                    objectName: "project-confirm-delete"
                    text: screen.deletion.confirmTitle
                    // Named in full for a reader; shown in what the row leaves it.
                    Layout.maximumWidth: Math.max(120, confirmDelete.availableWidth - cancelDelete.implicitWidth
                                                       - Kit.spacingMedium)
                    contentItem: KitText {
                        text: screen.deletion.confirmTitle
                        color: Kit.red
                        elide: Text.ElideMiddle
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        // The notice's Undo takes the focus from here on.
                        confirmDelete.returnFocus = undoButton;
                        screen.confirmDelete();
                    }
                }
            }
        }

        Shortcut {
            sequence: "Escape"
            enabled: confirmDelete.visible
            onActivated: screen.cancelDelete()
        }
    }
}
