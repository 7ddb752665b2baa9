// The Quick Search panel over the fixture library: the recent files it opens with, the matches
// for a typed text, and a search that failed.

#include "ScreenScene.h"
#include "index/IntelligenceError.h"
#include "model/AppModel.h"
#include "scaffold/TaskServices.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "window/TamrelRuntime.h"

#include <memory>

namespace tamrel::bench {

namespace {

std::unique_ptr<QuickSearchPanelController> quickSearch;

// Opens a fresh panel (its actions do nothing here) and waits for its first list.
QuickSearchState* openPanel(SceneContext& context) {
    quickSearch = std::make_unique<QuickSearchPanelController>(
        context.runtime.engine(), context.model, TaskServices::standard().clock,
        QuickSearchPanelController::Actions{
            .open = [](const QString&) {},
            .reveal = [](const QString&) {},
            .showInLibrary = [](const std::optional<LibraryRecord>&, const QString&) {},
        });
    quickSearch->present();
    QuickSearchState* state = quickSearch->state();
    if (state)
        context.waitFor([state] { return !state->isSearching(); });
    return state;
}

void typeInPanel(SceneContext& context, QuickSearchState* state, const QString& text) {
    if (!state)
        return;
    state->setQuery(text);
    context.waitFor([state] { return !state->isSearching() && !state->matchList().empty(); });
}

void closePanel(SceneContext&) {
    quickSearch.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickWindow* panel(SceneContext&) {
    return quickSearch ? quickSearch->panel() : nullptr;
}

// A search that fails as the index does when its table is gone.
QCoro::Task<std::vector<LibraryRecord>> failingSearch(const QString&, std::stop_token) {
    throw IntelligenceError::database("no such table: files");
    co_return {};
}

const SceneRegistration quickSearchScenes{{
    {.name = "quick-search-recent",
     .prepare = [](SceneContext& context) { openPanel(context); },
     .finish = closePanel,
     .capture = panel},
    {.name = "quick-search-results",
     .prepare =
         [](SceneContext& context) {
             typeInPanel(context, openPanel(context), QStringLiteral("plan"));
         },
     .finish = closePanel,
     .capture = panel},
    {.name = "quick-search-error",
     .prepare =
         [](SceneContext& context) {
             QuickSearchState* state = openPanel(context);
             typeInPanel(context, state, QStringLiteral("plan"));
             if (state) {
                 auto failed = state->load(false, failingSearch, {});
                 context.waitFor([state] { return state->hasError(); });
             }
         },
     .finish = closePanel,
     .capture = panel},
}};

} // namespace

} // namespace tamrel::bench
