// The settings page with its advanced options closed and open, the privacy page with the notices
// of a scan, and the local-processing page.

#include "ScreenScene.h"
#include "model/AppModel.h"

#include <QQuickItem>

namespace tamrel::bench {

namespace {

// Tall enough for each page without scrolling.
constexpr int kSettingsHeight = 1500;
constexpr int kPrivacyHeight = 1700;

// The page is an item of the page loader, found through the item tree rather than by parentage.
QQuickItem* settingsSceneItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = settingsSceneItem(child, name))
            return found;
    return nullptr;
}

QQuickItem* settingsPageItem(SceneContext& context, const char* name) {
    return settingsSceneItem(context.window.contentItem(), QString::fromLatin1(name));
}

void showSettings(SceneContext& context, bool expanded) {
    context.model.setSection(AppSection::settings);
    context.waitFor([&] { return settingsPageItem(context, "settings-page") != nullptr; });
    if (QQuickItem* page = settingsPageItem(context, "settings-page"))
        page->setProperty("advancedOptionsExpanded", expanded);
}

void returnHome(SceneContext& context) {
    context.model.setSection(AppSection::overview);
}

const SceneRegistration settingsScenes{[] {
    std::vector<ScreenScene> scenes;
    scenes.push_back({.name = "settings-collapsed",
                      .prepare = [](SceneContext& context) { showSettings(context, false); },
                      .finish = returnHome,
                      .height = kSettingsHeight});
    scenes.push_back({.name = "settings-expanded",
                      .prepare = [](SceneContext& context) { showSettings(context, true); },
                      .finish = returnHome,
                      .height = kSettingsHeight});
    scenes.push_back({.name = "local-processing",
                      .prepare =
                          [](SceneContext& context) {
                              context.model.setSection(AppSection::models);
                              context.waitFor([&] {
                                  return settingsPageItem(context, "local-processing-page") !=
                                         nullptr;
                              });
                          },
                      .finish = returnHome});
    // A scan that met unreadable folders leaves its notices; the list is opened.
    scenes.push_back(
        {.name = "privacy-notices",
         .prepare =
             [](SceneContext& context) {
                 context.scans.standIn = true;
                 context.scans.notices = 3;
                 context.model.folders()->rescan();
                 context.waitFor([&] { return context.model.folders()->isIndexing(); }, 60);
                 context.waitFor([&] { return !context.model.folders()->isIndexing(); }, 120);
                 context.model.setSection(AppSection::privacy);
                 context.waitFor(
                     [&] { return settingsPageItem(context, "privacy-page") != nullptr; });
                 if (QQuickItem* page = settingsPageItem(context, "privacy-page"))
                     page->setProperty("noticesExpanded", true);
             },
         .finish =
             [](SceneContext& context) {
                 context.scans.notices = 0;
                 returnHome(context);
             },
         .height = kPrivacyHeight});
    return scenes;
}()};

} // namespace

} // namespace tamrel::bench
