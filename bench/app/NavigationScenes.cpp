// The sidebar and the header at the window widths where the header changes (the back button's
// "Home" from 1200, the library size and the connect button's arrow from 1250): on the home page
// with an empty search, and in the library with a search typed, each with the "More" group open.

#include "ScreenScene.h"
#include "model/AppModel.h"
#include "window/SidebarModel.h"

#include <QQuickItem>

namespace tamrel::bench {

namespace {

// Tall enough for the whole sidebar with the "More" group open.
constexpr int kHeight = 1000;

// The sidebar's list of rows (not the pinned footer) holds the "More" group.
void expandSidebar(SceneContext& context, bool expanded) {
    auto* list = context.window.findChild<QQuickItem*>(QStringLiteral("sidebar-list"));
    if (!list)
        return;
    if (auto* rows = qobject_cast<SidebarModel*>(list->property("model").value<QObject*>()))
        rows->setAdvancedExpanded(expanded);
}

void leaveNavigation(SceneContext& context) {
    expandSidebar(context, false);
    context.model.setQuery({});
    context.model.setSection(AppSection::overview);
}

const SceneRegistration navigationScenes{[] {
    std::vector<ScreenScene> scenes;
    for (int width : {1000, 1200, 1300}) {
        const std::string suffix = "-" + std::to_string(width);
        scenes.push_back({.name = "navigation-home" + suffix,
                          .prepare = [](SceneContext& context) { expandSidebar(context, true); },
                          .finish = leaveNavigation,
                          .width = width,
                          .height = kHeight});
        // A search typed anywhere moves to the library; the header then offers the way back.
        scenes.push_back({.name = "navigation-search" + suffix,
                          .prepare =
                              [](SceneContext& context) {
                                  expandSidebar(context, true);
                                  const quint64 shown = context.model.resultsRevision();
                                  context.model.setQuery(QStringLiteral("invoice"));
                                  context.waitFor(
                                      [&] { return context.model.resultsRevision() != shown; });
                              },
                          .finish = leaveNavigation,
                          .width = width,
                          .height = kHeight});
    }
    return scenes;
}()};

} // namespace

} // namespace tamrel::bench
