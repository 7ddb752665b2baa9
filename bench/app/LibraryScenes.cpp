// The library screen's scenes: the three layouts, select mode, a search with its phrases, the
// filter sheet, the save sheet and a search without matches.

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "model/AppModel.h"
#include "screens/library/LibraryController.h"

#include <QQuickItem>
#include <iterator>
#include <optional>

namespace tamrel::bench {

namespace {

QObject* libraryScreen(SceneContext& context) {
    return findNamed(context.window.contentItem(), QStringLiteral("library-controller"));
}

// Opens the files section and waits for its first presentation.
QObject* openLibrary(SceneContext& context) {
    context.model.setSection(AppSection::files);
    QObject* screen = nullptr;
    context.waitFor([&] {
        screen = libraryScreen(context);
        return screen &&
               screen->property("contentState").value<LibraryController::ContentState>() !=
                   LibraryController::Loading;
    });
    return screen;
}

void settle(SceneContext& context, QObject* screen) {
    context.waitFor([&] { return screen->property("hasCurrentFilters").toBool(); });
}

void inLayout(SceneContext& context, LibraryController::Layout layout) {
    QObject* screen = openLibrary(context);
    if (!screen)
        return;
    screen->setProperty("layout", QVariant::fromValue(layout));
    settle(context, screen);
}

void searchFor(SceneContext& context, const QString& query) {
    QObject* screen = openLibrary(context);
    if (!screen)
        return;
    const quint64 before = context.model.resultsRevision();
    context.model.setQuery(query);
    context.waitFor([&] { return context.model.resultsRevision() != before; });
    settle(context, screen);
}

void leaveLibrary(SceneContext& context) {
    // Sheets close first: the old page is deleted only once the event loop runs freely, and an
    // open sheet would stay over the next scenes until then.
    if (QObject* screen = libraryScreen(context)) {
        screen->setProperty("editingFilters", false);
        screen->setProperty("saving", false);
    }
    context.model.setQuery(QString());
    context.model.setSelectedIDs({});
    context.model.setSection(AppSection::overview);
    // The next scene must find its own screen, not this one on its way out.
    context.waitFor([&] { return libraryScreen(context) == nullptr; });
}

const SceneRegistration libraryScenes{{
    {"library-grid",
     [](SceneContext& context) {
         // The tiles ask the parser worker for pictures: the picture is taken once they came.
         inLayout(context, LibraryController::Grid);
     },
     leaveLibrary},
    // A file clicked in the grid: its details in the room beside the tiles, which keep their
    // places.
    {"library-details",
     [](SceneContext& context) {
         inLayout(context, LibraryController::Grid);
         QObject* screen = libraryScreen(context);
         if (!screen || context.model.files()->empty())
             return;
         const auto second = std::next(context.model.files()->begin());
         QMetaObject::invokeMethod(screen, "select",
                                   Q_ARG(QString, QString::fromStdString(second->path)),
                                   Q_ARG(bool, false));
         context.waitFor([] { return false; }, 0.4);
     },
     [](SceneContext& context) {
         context.model.setSelectedFile(std::optional<LibraryRecord>());
         leaveLibrary(context);
     }},
    {"library-table", [](SceneContext& context) { inLayout(context, LibraryController::List); },
     leaveLibrary},
    {"library-columns",
     [](SceneContext& context) { inLayout(context, LibraryController::Columns); }, leaveLibrary},
    {"library-select",
     [](SceneContext& context) {
         inLayout(context, LibraryController::Grid);
         QObject* screen = libraryScreen(context);
         if (!screen)
             return;
         QMetaObject::invokeMethod(screen, "toggleSelectMode");
         std::set<std::string> chosen;
         for (const LibraryRecord& file : *context.model.files()) {
             if (chosen.size() == 2)
                 break;
             chosen.insert(file.path);
         }
         context.model.setSelectedIDs(chosen);
         context.waitFor([] { return false; }, 0.3);
     },
     leaveLibrary},
    {"library-search",
     [](SceneContext& context) { searchFor(context, QStringLiteral("notes type:document")); },
     leaveLibrary},
    {"library-filter-editor",
     [](SceneContext& context) {
         searchFor(context, QStringLiteral("budget at least 1 KB after 2020-01-01"));
         if (QObject* screen = libraryScreen(context))
             screen->setProperty("editingFilters", true);
         context.waitFor([] { return false; }, 0.4);
     },
     leaveLibrary},
    {"library-save-search",
     [](SceneContext& context) {
         searchFor(context, QStringLiteral("notes"));
         if (QObject* screen = libraryScreen(context))
             QMetaObject::invokeMethod(screen, "beginSaveSearch");
         context.waitFor([] { return false; }, 0.4);
     },
     leaveLibrary},
    {"library-no-matches",
     [](SceneContext& context) { searchFor(context, QStringLiteral("qqqzzzxxy")); }, leaveLibrary},
}};

} // namespace

} // namespace tamrel::bench
