// The home page at the widths around its breakpoints (library columns past 970, cleanup columns
// and the lists side by side past 800): with nothing connected yet, while indexing runs and over
// the fixture library. The width named is the page's own, as the page measures it.

#include "ScreenScene.h"
#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "window/TamrelRuntime.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <memory>

namespace tamrel::bench {

namespace {

// A window tall enough to show the whole page without scrolling: narrow pages stack more.
int homeHeight(int pageWidth) {
    return pageWidth > 970 ? 1120 : pageWidth > 800 ? 1260 : 1640;
}
// The sidebar's usual width and the split handle: the window is this much wider than the page.
constexpr int kChromeWidth = 221;

// Sizes `window` so that its page (the detail column) is `pageWidth` wide.
void fitPage(QQuickWindow& window, int pageWidth) {
    auto* detail = window.findChild<QQuickItem*>(QStringLiteral("detail-column"));
    if (!detail)
        return;
    for (int attempt = 0; attempt < 3 && qRound(detail->width()) != pageWidth; ++attempt) {
        window.resize(window.width() + pageWidth - qRound(detail->width()), window.height());
        QCoreApplication::processEvents();
    }
}

// A second application over a data directory of its own with nothing connected: the first
// launch, shown beside the fixture library without touching it.
struct FirstLaunch {
    QTemporaryDir root;
    std::unique_ptr<TamrelRuntime> runtime;

    explicit FirstLaunch(const AppModel& like) {
        const FixtureLibrary library = makeEmptyLibrary(root.path().toStdString());
        TamrelRuntime::Options options;
        options.model.dataDirectory = library.dataDirectory;
        options.model.automaticallyScan = false;
        options.colorScheme = std::make_unique<FixedColorScheme>(ColorScheme::light);
        runtime = std::make_unique<TamrelRuntime>(std::move(options));
        runtime->model().settings()->setThemeChoice(like.settings()->themeChoice());
        runtime->model().settings()->setAppearance(like.settings()->appearance());
        if (!runtime->openMainWindow())
            runtime.reset();
    }

    QQuickWindow* window() const { return runtime ? runtime->mainWindow() : nullptr; }
};

std::unique_ptr<FirstLaunch> firstLaunch;

const SceneRegistration homeScenes{[] {
    std::vector<ScreenScene> scenes;
    for (int width : {780, 900, 1200}) {
        const std::string suffix = "-" + std::to_string(width);
        scenes.push_back({.name = "home-empty" + suffix,
                          .prepare =
                              [width](SceneContext& context) {
                                  firstLaunch = std::make_unique<FirstLaunch>(context.model);
                                  if (QQuickWindow* window = firstLaunch->window()) {
                                      window->resize(width + kChromeWidth, homeHeight(width));
                                      fitPage(*window, width);
                                  }
                              },
                          .finish = [](SceneContext&) { firstLaunch.reset(); },
                          .capture = [](SceneContext&) -> QQuickWindow* {
                              return firstLaunch ? firstLaunch->window() : nullptr;
                          }});
        scenes.push_back(
            {.name = "home-populated" + suffix,
             .prepare = [width](SceneContext& context) { fitPage(context.window, width); },
             .width = width + kChromeWidth,
             .height = homeHeight(width)});
    }
    // Last, as their scans read the folder again: the picture is taken while the scan is held,
    // and the scan finishes before the next scene.
    for (int width : {780, 900, 1200}) {
        scenes.push_back(
            {.name = "home-indexing-" + std::to_string(width),
             .prepare =
                 [width](SceneContext& context) {
                     context.scans.standIn = true;
                     context.scans.hold = true;
                     context.model.folders()->rescan();
                     context.waitFor([&] { return context.model.folders()->isIndexing(); }, 60);
                     fitPage(context.window, width);
                 },
             .finish =
                 [](SceneContext& context) {
                     context.scans.hold = false;
                     context.waitFor([&] { return !context.model.folders()->isIndexing(); }, 120);
                 },
             .width = width + kChromeWidth,
             .height = homeHeight(width)});
    }
    return scenes;
}()};

} // namespace

} // namespace tamrel::bench
