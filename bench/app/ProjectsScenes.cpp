// The projects screen's scenes: no projects yet, projects with one shown, the name sheet, the
// file picker and the notice after a deletion. Every scene starts from no projects and leaves
// none behind.

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "model/AppModel.h"
#include "model/AppProjects.h"
#include "screens/projects/ProjectsController.h"

#include <QQuickItem>

namespace tamrel::bench {

namespace {

QObject* projectsScreen(SceneContext& context) {
    return findNamed(context.window.contentItem(), QStringLiteral("projects-controller"));
}

// Makes a few projects, the first linking the first files of the library.
void fillProjects(SceneContext& context) {
    AppProjects& projects = *context.model.projects();
    const std::string trip = *projects.createSpace(QStringLiteral("Goa trip"));
    projects.createSpace(QStringLiteral("Portfolio"));
    projects.createSpace(QStringLiteral("Client \u2014 Northwind"));
    std::vector<LibraryRecord> files;
    const SharedLibrary library = context.model.files();
    // Takes up to six files. A smaller library gives what it has, and a null one gives none.
    for (std::size_t at = 0; library && at < std::min<std::size_t>(library->size(), 6); ++at)
        files.push_back((*library)[at]);
    // The files go to whichever project stands first in the list at this point.
    projects.addToSpace(files, projects.spaces().front());
    (void)trip;
}

// Projects must be filled in before this is called, because a screen without projects counts as
// ready at once. The result is null if no screen turned up before the wait ended, so callers check
// it.
QObject* openProjects(SceneContext& context) {
    context.model.setSection(AppSection::spaces);
    QObject* screen = nullptr;
    context.waitFor([&] {
        screen = projectsScreen(context);
        if (!screen)
            return false;
        auto* detail = screen->property("detail").value<ProjectDetail*>();
        // With projects present, the screen is ready once the shown project's detail has left its
        // Finding state. A detail that is not there yet keeps the wait going.
        return !screen->property("hasProjects").toBool() ||
               (detail && detail->state() != ProjectDetail::Finding);
    });
    return screen;
}

// Undoes what any of these scenes may have left: an open sheet, the deletion notice and the
// projects themselves.
void leaveProjects(SceneContext& context) {
    if (QObject* screen = projectsScreen(context))
        QMetaObject::invokeMethod(screen, "closeSheet");
    AppProjects& projects = *context.model.projects();
    projects.dismissDeletedSpaceNotice();
    // Loads an empty list of projects over the current ones and hands the saved searches back, so
    // that they are kept.
    projects.load({}, projects.savedSearches(), std::nullopt);
    context.model.setSection(AppSection::overview);
    // Waits until the old screen is gone, or the next scene could find it in place of its own.
    context.waitFor([&] { return projectsScreen(context) == nullptr; });
}

const SceneRegistration projectsScenes{{
    {.name = "projects-empty",
     .prepare = [](SceneContext& context) { openProjects(context); },
     .finish = leaveProjects},
    {.name = "projects-detail",
     .prepare =
         [](SceneContext& context) {
             fillProjects(context);
             openProjects(context);
         },
     .finish = leaveProjects},
    {.name = "projects-name-sheet",
     .prepare =
         [](SceneContext& context) {
             fillProjects(context);
             if (QObject* screen = openProjects(context))
                 QMetaObject::invokeMethod(screen, "renameShown");
             // The condition is never true, so the wait runs to its 0.4 limit and gives the sheet
             // time to appear before the picture.
             context.waitFor([] { return false; }, 0.4);
         },
     .finish = leaveProjects},
    {.name = "projects-picker",
     .prepare =
         [](SceneContext& context) {
             fillProjects(context);
             QObject* screen = openProjects(context);
             if (!screen)
                 return;
             QMetaObject::invokeMethod(screen, "addFilesToShown");
             // The picker may not exist yet or may still be searching, so both are checked again
             // on each pass. The first row is chosen once, in the pass that ends the wait.
             context.waitFor([&] {
                 auto* sheets = screen->property("sheets").value<ProjectSheets*>();
                 auto* picker = sheets ? sheets->picker() : nullptr;
                 if (!picker || picker->isSearching())
                     return false;
                 picker->setChosen(0, true);
                 return true;
             });
             context.waitFor([] { return false; }, 0.4);
         },
     .finish = leaveProjects},
    {.name = "projects-deleted",
     .prepare =
         [](SceneContext& context) {
             fillProjects(context);
             if (QObject* screen = openProjects(context)) {
                 // Deleting takes two steps, the request and its confirmation, and the notice in
                 // the picture follows the second. leaveProjects dismisses it afterwards.
                 QMetaObject::invokeMethod(screen, "deleteShown");
                 QMetaObject::invokeMethod(screen, "confirmDelete");
             }
             context.waitFor([] { return false; }, 0.4);
         },
     .finish = leaveProjects},
}};

} // namespace

} // namespace tamrel::bench
