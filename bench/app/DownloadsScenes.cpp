// The Downloads screen over the fixture library's downloads: wide and narrow, a source chosen in
// the list layout, and the source picker.

#include "ChildLaunch.h"
#include "ScreenScene.h"
#include "integration/DownloadsMenu.h"
#include "integration/TrayIcon.h"
#include "model/AppModel.h"
#include "screens/downloads/DownloadsController.h"
#include "window/TamrelRuntime.h"

#include <QQuickItem>
#include <memory>

namespace tamrel::bench {

namespace {

// Looked up afresh on each call rather than kept, and null while no downloads page exists:
// openDownloads waits for it to appear, leaveDownloads for it to be gone.
QObject* downloadsScreen(SceneContext& context) {
    return findNamed(context.window.contentItem(), QStringLiteral("downloads-controller"));
}

// Opens the downloads section on `source` and waits for its files.
QObject* openDownloads(SceneContext& context, const QString& source) {
    // The source is set before the section is switched, so the page does not first open on the
    // source of an earlier scene.
    context.model.setDownloadSourceSelection(source);
    context.model.setSection(AppSection::downloads);
    QObject* screen = nullptr;
    // The lookup is repeated inside the condition because the page may appear only after some
    // turns of the wait. If the wait gives up, `screen` keeps the last lookup's result: null, or a
    // page that is still loading. Callers that use the result must check it.
    context.waitFor([&] {
        screen = downloadsScreen(context);
        return screen &&
               screen->property("state").value<DownloadsController::State>() !=
                   DownloadsController::State::Loading &&
               screen->property("hasCurrentFilter").toBool();
    });
    // The tiles ask the parser worker for pictures.
    context.waitFor([] { return false; }, 2);
    return screen;
}

// Puts back the shared model state the scenes change, then waits until the page can no longer be
// found. Without that wait, the next openDownloads could pick up the page that is on its way out.
void leaveDownloads(SceneContext& context) {
    context.model.setDownloadSourceSelection(QStringLiteral("all"));
    context.model.setSelectedFile(std::optional<LibraryRecord>());
    context.model.setSelectedIDs({});
    context.model.setSection(AppSection::overview);
    context.waitFor([&] { return downloadsScreen(context) == nullptr; });
}

// The tray's downloads menu over the fixture library, as its own window: a tray of its own where
// the desktop that draws the pictures has none.
struct TrayMenuScene {
    std::unique_ptr<TrayIcon> tray;
    // Declared after `tray` so that it is destroyed first: its hide action holds a raw pointer to
    // that tray.
    std::unique_ptr<DownloadsMenu> menu;
};
// Outlives openTrayMenu because the capture and finish steps need it. With a null `tray` inside,
// the runtime's own tray is the one in use.
std::unique_ptr<TrayMenuScene> trayMenuScene;

void openTrayMenu(SceneContext& context) {
    trayMenuScene = std::make_unique<TrayMenuScene>();
    TrayIcon* tray = context.runtime.trayIcon();
    DownloadsMenu* menu = context.runtime.downloadsMenu();
    // The two are replaced as a pair: if either is missing, both pointers move to objects the
    // scene owns, so the popup and its menu belong together.
    if (!tray || !menu) {
        trayMenuScene->tray = std::make_unique<TrayIcon>(
            context.runtime.engine(), QUrl(QStringLiteral("qrc:/Tamrel/window/TrayMenu.qml")),
            TrayIcon::Actions{});
        tray = trayMenuScene->tray.get();
        trayMenuScene->menu = std::make_unique<DownloadsMenu>(
            context.model, DownloadsMenu::Actions{.hide = [tray] { tray->hidePopup(); }});
        menu = trayMenuScene->menu.get();
        tray->setDownloads(menu);
    }
    context.waitFor([menu] { return !menu->isLoading(); });
    // A toggle would close a popup that is already open, hence the check.
    if (!tray->isPopupVisible())
        tray->togglePopup();
    // The condition never holds, so this wait runs to its limit and gives the popup time to draw.
    context.waitFor([] { return false; }, 2);
}

QQuickWindow* trayMenuWindow(SceneContext& context) {
    // Same choice as in openTrayMenu: the scene's own tray comes first, even where the runtime has
    // one. Null when there is neither.
    if (trayMenuScene && trayMenuScene->tray)
        return trayMenuScene->tray->popupWindow();
    return context.runtime.trayIcon() ? context.runtime.trayIcon()->popupWindow() : nullptr;
}

// The wide and narrow scenes differ only in window width, 1440 against 860. The tray scene gives
// no size and names a capture function instead, since its picture is of the popup and not of the
// main window.
const SceneRegistration downloadsScenes{{
    {.name = "downloads-wide",
     .prepare = [](SceneContext& context) { openDownloads(context, QStringLiteral("all")); },
     .finish = leaveDownloads,
     .width = 1440,
     .height = 960},
    {.name = "downloads-narrow",
     .prepare = [](SceneContext& context) { openDownloads(context, QStringLiteral("all")); },
     .finish = leaveDownloads,
     .width = 860,
     .height = 960},
    {.name = "downloads-source-list",
     .prepare =
         [](SceneContext& context) {
             if (QObject* screen = openDownloads(context, QStringLiteral("canva"))) {
                 screen->setProperty("layout",
                                     QVariant::fromValue(DownloadsController::Layout::List));
                 const DownloadsController* controller = qobject_cast<DownloadsController*>(screen);
                 // The entries of visibleFiles() are resolved to records through grouping(), so
                 // both must be there, and front() needs a list that is not empty. Otherwise the
                 // scene shows the list with no file selected.
                 if (controller && controller->grouping() && !controller->visibleFiles().empty())
                     QMetaObject::invokeMethod(
                         screen, "selectFile",
                         Q_ARG(QString, QString::fromStdString(
                                            controller->grouping()
                                                ->record(controller->visibleFiles().front())
                                                .path)));
                 context.waitFor([] { return false; }, 1);
             }
         },
     .finish = leaveDownloads,
     .width = 1440,
     .height = 960},
    {.name = "downloads-picker",
     .prepare =
         [](SceneContext& context) {
             openDownloads(context, QStringLiteral("all"));
             // Emits the button's own signal by name, so no pointer position is needed. If the
             // button is not found, the picture shows the page without the picker.
             if (QObject* button = findNamed(context.window.contentItem(),
                                             QStringLiteral("downloads-all-sources")))
                 QMetaObject::invokeMethod(button, "clicked");
             context.waitFor([] { return false; }, 1);
         },
     .finish =
         [](SceneContext& context) {
             // The picker is closed while the page is still open, before leaveDownloads switches
             // the section.
             if (QObject* picker = findNamed(context.window.contentItem(),
                                             QStringLiteral("download-source-picker")))
                 QMetaObject::invokeMethod(picker, "close");
             leaveDownloads(context);
         },
     .width = 1440,
     .height = 960},
    {.name = "downloads-tray-menu",
     .prepare = openTrayMenu,
     .finish =
         [](SceneContext& context) {
             // The runtime's tray is only hidden, since the runtime owns it; a tray made for the
             // scene goes with the reset below.
             if (TrayIcon* tray = context.runtime.trayIcon())
                 tray->hidePopup();
             trayMenuScene.reset();
         },
     .capture = trayMenuWindow},
}};

} // namespace

} // namespace tamrel::bench
