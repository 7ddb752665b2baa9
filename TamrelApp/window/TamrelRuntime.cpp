#include "window/TamrelRuntime.h"

#include "integration/PortalColorScheme.h"
#include "scaffold/AppContext.h"
#include "window/TamrelApplication.h"

namespace tamrel {

namespace {

AppPlatform withFolderPicker(AppPlatform platform,
                             const std::shared_ptr<QuickFolderPicker>& picker) {
    if (!platform.folderPicker)
        platform.folderPicker = picker;
    return platform;
}

} // namespace

TamrelRuntime::TamrelRuntime(Options options)
    : folderPicker_(std::make_shared<QuickFolderPicker>()),
      model_(std::make_unique<AppModel>(
          withFolderPicker(std::move(options.platform), folderPicker_), std::move(options.model))),
      colorScheme_(std::move(options.colorScheme)) {
    shell_ = std::make_unique<AppShell>(*model_, AppShell::Hooks{
                                                     .presentQuickSearch = {},
                                                     .configureShortcut = {},
                                                     .openMainWindow =
                                                         [this] {
                                                             if (!mainWindow_)
                                                                 return;
                                                             mainWindow_->show();
                                                             mainWindow_->raise();
                                                             mainWindow_->requestActivate();
                                                         },
                                                     .lockVault = {},
                                                 });
    if (!colorScheme_)
        colorScheme_ = std::make_unique<PortalColorScheme>();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    registerTamrelQml(*engine_);
    AppContext::attach(*engine_, model_.get());
    AppContext::attachColorScheme(*engine_, colorScheme_.get());
    AppShell::attach(*engine_, shell_.get());
    folderPicker_->attach(engine_.get(), [this]() -> QWindow* { return mainWindow_; });
}

TamrelRuntime::~TamrelRuntime() {
    engine_.reset();
}

bool TamrelRuntime::openMainWindow() {
    engine_->load(QUrl(QStringLiteral("qrc:/Tamrel/window/Main.qml")));
    if (engine_->rootObjects().isEmpty())
        return false;
    mainWindow_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    if (!mainWindow_)
        return false;
    // The start-up steps run each time the window is shown; closing it locks the vault.
    AppShell* shell = shell_.get();
    QObject::connect(mainWindow_, &QWindow::visibleChanged, shell, [shell](bool visible) {
        if (visible)
            shell->mainWindowShown();
        else
            shell->mainWindowClosed();
    });
    if (mainWindow_->isVisible())
        shell->mainWindowShown();
    return true;
}

} // namespace tamrel
