#include "window/TamrelRuntime.h"

#include "integration/DesktopVaultLockSignals.h"
#include "integration/HotKeyBackendChoice.h"
#include "integration/PortalColorScheme.h"
#include "integration/SingleInstance.h"
#include "integration/StorageVolume.h"
#include "integration/WindowActivation.h"
#include "scaffold/AppContext.h"
#include "scaffold/TaskServices.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "vault/VaultStore.h"
#include "window/FirstWindowSize.h"
#include "window/TamrelApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <functional>

namespace tamrel {

namespace {

AppPlatform withFolderPicker(AppPlatform platform,
                             const std::shared_ptr<QuickFolderPicker>& picker) {
    if (!platform.folderPicker)
        platform.folderPicker = picker;
    return platform;
}

// Calls `closing` as a window takes its close request, before the toolkit decides whether the
// application quits with it.
class CloseRequestWatch : public QObject {
public:
    CloseRequestWatch(QWindow& window, std::function<void()> closing)
        : QObject(&window), closing_(std::move(closing)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched == parent())
            closing_();
        return false;
    }

private:
    std::function<void()> closing_;
};

} // namespace

TamrelRuntime::TamrelRuntime(Options options)
    : refusal_(options.model.refusal), folderPicker_(std::make_shared<QuickFolderPicker>()),
      model_(std::make_unique<AppModel>(
          withFolderPicker(std::move(options.platform), folderPicker_), std::move(options.model))),
      vaultLockSignals_(std::move(options.vaultLockSignals)),
      vault_(std::make_unique<VaultModel>(
          std::make_unique<VaultStore>(model_->dataDirectory() + "/Vault"),
          TaskServices::standard().clock)),
      colorScheme_(std::move(options.colorScheme)) {
    shell_ = std::make_unique<AppShell>(
        *model_, AppShell::Hooks{
                     .presentQuickSearch =
                         [this] {
                             if (quickSearch_)
                                 quickSearch_->present();
                         },
                     // A Tamrel that may not write its library leaves the key to the one that
                     // holds it.
                     .configureShortcut =
                         [this] {
                             if (!refusal_)
                                 hotKey_->configure(model_->settings()->shortcutChoice());
                         },
                     .openMainWindow =
                         [this] {
                             if (!mainWindow_)
                                 return;
                             placeShownAgain();
                             mainWindow_->show();
                             mainWindow_->raise();
                             mainWindow_->requestActivate();
                         },
                     .lockVault = [this] { vault_->lock(vaulttexts::kWindowClosed); },
                 });
    if (!colorScheme_)
        colorScheme_ = std::make_unique<PortalColorScheme>();
    // The icon's artwork, which the sidebar's mark draws too, is read from its PNG on a worker
    // while the services below are made.
    const BrandArtwork artwork = BrandingController::artworkFor(
        model_->settings()->themeChoice(), model_->settings()->appearance(),
        colorScheme_->scheme() == ColorScheme::dark);
    TaskServices::standard().executor->post([artwork] { brandArtworkImage(artwork); },
                                            BackgroundExecutor::Priority::userInitiated);

    // The cleanup workspace, beside the model: refreshes no sooner than 60 seconds apart.
    CleanupModel::Environment cleanupEnvironment;
    cleanupEnvironment.dataDirectory = model_->dataDirectory();
    cleanupEnvironment.minimumRefreshInterval = 60;
    cleanupEnvironment.folderPicker = folderPicker_;
    cleanupEnvironment.readVolume = &readStorageVolume;
    cleanupEnvironment.metadata = std::move(options.cleanupMetadata);
    cleanup_ = std::make_unique<CleanupModel>(std::move(cleanupEnvironment));
    // Without the data folder's lock, neither the workspace nor the vault reads or writes a file
    // of it: the Tamrel that holds it may be in the middle of a cleanup or an import.
    if (refusal_) {
        const QString refusal = QString::fromStdString(*refusal_);
        cleanup_->holdClosed(refusal);
        vault_->holdClosed(refusal);
    }

    // Every lock withdraws a pending review of the vault's originals.
    AppPlans* plans = model_->plans();
    vault_->onLock = [plans] { plans->cancelVaultOriginalReview(); };
    if (!vaultLockSignals_)
        vaultLockSignals_ = std::make_unique<DesktopVaultLockSignals>();
    vault_->setLockSignals(vaultLockSignals_.get());

    // The hot key shows Quick Search; a refused combination is said in the window's alert.
    hotKey_ = std::make_unique<QuickSearchShortcut>(
        options.hotKeyBackend ? std::move(options.hotKeyBackend) : makeHotKeyBackend());
    AppModel& model = *model_;
    AppShell& shell = *shell_;
    QuickSearchShortcut& hotKey = *hotKey_;
    QObject::connect(&hotKey, &QuickSearchShortcut::failed, &model,
                     [&model](const QString& message) { model.reportError(message); });
    QObject::connect(&hotKey, &QuickSearchShortcut::triggered, &shell, &AppShell::showSearch);
    QObject::connect(&hotKey, &QuickSearchShortcut::registeredChanged, &hotKey,
                     [this] { followQuitPolicy(); });

    engine_ = std::make_unique<QQmlApplicationEngine>();
    registerTamrelQml(*engine_);
    AppContext::attach(*engine_, model_.get());
    AppContext::attachColorScheme(*engine_, colorScheme_.get());
    AppContext::attachCleanup(*engine_, cleanup_.get());
    AppContext::attachVault(*engine_, vault_.get());
    AppShell::attach(*engine_, shell_.get());
    QuickSearchShortcut::attach(*engine_, hotKey_.get());
    folderPicker_->attach(engine_.get(),
                          QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                          [this]() -> QWindow* { return mainWindow_; });
    // A file that is gone when it is opened or revealed is said in the window, whichever opener
    // (a page's, a menu's) met it.
    QObject::connect(&FileOpener::notices(), &FileOpenerNotices::notOpened, &model,
                     [&model](const QString& sentence) { model.reportError(sentence); });

    // Quick Search: a panel from the same engine, summoned by the hot key, the menu and Ctrl+K.
    quickSearch_ = std::make_unique<QuickSearchPanelController>(
        *engine_, model, TaskServices::standard().clock,
        QuickSearchPanelController::Actions{
            .open = [this](const QString& path) { opener_.open(path); },
            .reveal = [this](const QString& path) { opener_.reveal(path); },
            .showInLibrary = [&shell](const std::optional<LibraryRecord>& file,
                                      const QString& text) { shell.showInLibrary(file, text); },
        });

    // The tray icon lives as long as the process from the moment the desktop shows a tray, which
    // may be after Tamrel started.
    trayWatch_ = std::make_unique<TrayWatch>(std::move(options.trayAvailable),
                                             options.trayRecheckMilliseconds);
    TrayWatch::attach(*engine_, trayWatch_.get());
    QObject::connect(trayWatch_.get(), &TrayWatch::presentChanged, trayWatch_.get(),
                     [this](bool present) {
                         if (present)
                             makeTray();
                         followQuitPolicy();
                     });
    if (trayWatch_->isPresent())
        makeTray();

    // The window and tray icons show the artwork for the theme and the scheme in force.
    SystemColorScheme& scheme = *colorScheme_;
    branding_ = std::make_unique<BrandingController>(
        model.settings()->themeChoice(), model.settings()->appearance(),
        [&scheme] { return scheme.scheme() == ColorScheme::dark; },
        [this](BrandArtwork, const QImage& image) {
            const QIcon icon(QPixmap::fromImage(image));
            // A window takes the application's icon when it is made and keeps it: the windows
            // already made (the main window, Quick Search, dialogs) are given the new one too.
            QGuiApplication::setWindowIcon(icon);
            for (QWindow* window : QGuiApplication::topLevelWindows())
                window->setIcon(icon);
            trayImage_ = image;
            if (tray_)
                tray_->setImage(image);
        });
    BrandingController& branding = *branding_;
    AppSettings& settings = *model.settings();
    const auto settingsChanged = [&branding, &settings] {
        branding.setTheme(settings.themeChoice());
        branding.setAppearance(settings.appearance());
        branding.refreshAppearance();
    };
    QObject::connect(&settings, &AppSettings::themeChoiceChanged, &branding, settingsChanged);
    QObject::connect(&settings, &AppSettings::appearanceChanged, &branding, settingsChanged);
    QObject::connect(&scheme, &SystemColorScheme::schemeChanged, &branding,
                     [&branding] { branding.refreshAppearance(); });
    // Each section's page is made afresh, and the page it replaces leaves its script objects
    // behind, which the engine would collect only under pressure: over a session of moving
    // between sections they added up to hundreds of megabytes. They are collected once the old
    // page is gone.
    QQmlApplicationEngine* engine = engine_.get();
    QObject::connect(&model, &AppModel::sectionChanged, engine, [engine] {
        QTimer::singleShot(0, engine, [engine] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine->collectGarbage();
        });
    });
    // Quitting stops work on files between two files, before the window is taken down, so each
    // receipt says how far its run got; and work on the index between two batches, so Tamrel
    // ends within moments whatever it was doing.
    CleanupModel& cleanup = *cleanup_;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &model,
                     [&model, &cleanup] {
                         model.stopForQuit();
                         model.plans()->stopFileWork();
                         cleanup.stopTrashing();
                     });
    followQuitPolicy();
}

TamrelRuntime::~TamrelRuntime() {
    trayWatch_.reset();
    tray_.reset();
    downloadsMenu_.reset();
    quickSearch_.reset();
    engine_.reset();
    cleanup_.reset();
}

void TamrelRuntime::wireCleanup() {
    if (cleanupWired_)
        return;
    cleanupWired_ = true;
    AppModel& model = *model_;
    CleanupModel& cleanup = *cleanup_;
    QPointer<AppModel> target(&model);
    cleanup.onBeforeTrash = [target]() -> QCoro::Task<> {
        if (target) {
            auto beginning = target->beginCleanupMaintenance();
            co_await beginning;
        }
    };
    cleanup.onAfterTrash = [target](std::vector<std::string> paths) -> QCoro::Task<> {
        if (target) {
            auto finishing = target->finishCleanupMaintenance(std::move(paths));
            co_await finishing;
        }
    };
    cleanup.onConnectComputer = [target] {
        if (target)
            target->folders()->addHomeFolder();
    };
    // Loaded first, so a remembered location is restored before the connected folders arrive.
    [](QPointer<AppModel> owner, QPointer<CleanupModel> workspace) -> QCoro::Task<> {
        auto loading = workspace->load();
        co_await loading;
        if (!owner || !workspace)
            co_return;
        workspace->updateLibraryAccess(owner->folders()->roots());
        QObject::connect(owner->folders(), &AppFolders::rootsChanged, workspace,
                         [owner, workspace] {
                             if (owner && workspace)
                                 workspace->updateLibraryAccess(owner->folders()->roots());
                         });
    }(target, QPointer<CleanupModel>(&cleanup));
    // A file put back into a connected folder counts again soon, not at the next timed refresh.
    QObject::connect(&model, &AppModel::libraryFilesChanged, &cleanup,
                     &CleanupModel::connectedFilesChanged);
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &cleanup,
                     [&cleanup](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             cleanup.requestAutomaticRefresh();
                     });
    auto* timer = new QTimer(&cleanup);
    timer->setInterval(300'000);
    QObject::connect(timer, &QTimer::timeout, &cleanup, [&cleanup] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            cleanup.requestAutomaticRefresh();
    });
    timer->start();
}

void TamrelRuntime::takeDataFolder() {
    if (!refusal_)
        return;
    refusal_.reset();
    model_->takeDataFolder();
    cleanup_->release();
    vault_->release();
    if (!mainWindow_)
        return;
    wireCleanup();
    if (mainWindow_->isVisible())
        shell_->mainWindowShown();
}

void TamrelRuntime::showOnRequest(SingleInstance& instance) {
    QObject::connect(&instance, &SingleInstance::showRequested, shell_.get(),
                     [this](const QByteArray& activationToken) {
                         if (!mainWindow_)
                             return;
                         placeShownAgain();
                         showActivated(*mainWindow_, activationToken);
                     });
}

void TamrelRuntime::makeTray() {
    if (tray_)
        return;
    AppModel& model = *model_;
    AppShell& shell = *shell_;
    tray_ = std::make_unique<TrayIcon>(
        *engine_, QUrl(QStringLiteral("qrc:/Tamrel/window/TrayMenu.qml")),
        TrayIcon::Actions{
            .openMain = [&shell] { shell.hooks().openMainWindow(); },
            .search = [&shell] { shell.showSearch(); },
            // The same orderly shutdown as Ctrl+Q.
            .quit = [] { QCoreApplication::quit(); },
            .togglePause = [&model] { model.folders()->pauseIndexing(); },
            .isPaused = [&model] { return model.folders()->isPaused(); },
            .canPause = [&model] { return model.isLoaded(); },
        });
    TrayIcon& tray = *tray_;
    downloadsMenu_ = std::make_unique<DownloadsMenu>(
        model, DownloadsMenu::Actions{
                   .hide = [&tray] { tray.hidePopup(); },
                   .openMain = [&shell](AppSection section) { shell.showMain(section); },
                   .quickSearch = [&shell] { shell.showSearch(); },
                   .quit = [] { QCoreApplication::quit(); },
                   .open = [this](const QString& path) { opener_.open(path); },
                   .reveal = [this](const QString& path) { opener_.reveal(path); },
               });
    downloadsMenu_->setHotKey(hotKey_.get());
    tray.setDownloads(downloadsMenu_.get());
    // A tray that came later gets the artwork already in force.
    if (!trayImage_.isNull())
        tray.setImage(trayImage_);
}

// A window shown again goes where its frame was, inside the screen: left to itself, the toolkit
// places the window's own area where the frame was, a title bar lower each time.
void TamrelRuntime::placeShownAgain() {
    if (!mainWindow_ || mainWindow_->isVisible() || !lastFrame_.isValid())
        return;
    QScreen* screen = QGuiApplication::screenAt(lastFrame_.center());
    if (!screen)
        screen = mainWindow_->screen();
    if (!screen)
        return;
    mainWindow_->setFramePosition(keptFramePosition(lastFrame_, screen->availableGeometry()));
}

bool TamrelRuntime::keepsRunningWithoutWindow() const {
    return (tray_ && trayWatch_->isPresent()) || hotKey_->isRegistered();
}

void TamrelRuntime::followQuitPolicy() {
    QGuiApplication::setQuitOnLastWindowClosed(!keepsRunningWithoutWindow());
}

bool TamrelRuntime::openMainWindow() {
    engine_->load(QUrl(QStringLiteral("qrc:/Tamrel/window/Main.qml")));
    if (engine_->rootObjects().isEmpty())
        return false;
    mainWindow_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    if (!mainWindow_)
        return false;
    // The first size comes from the screen's available area, which leaves out panels and docks:
    // the window with its title bar stays on a small screen.
    if (QScreen* screen = mainWindow_->screen()) {
        const FirstWindowPlace place =
            firstWindowPlace(screen->availableGeometry(), mainWindow_->frameMargins());
        mainWindow_->setMinimumSize(place.minimum);
        mainWindow_->resize(place.size);
        mainWindow_->setFramePosition(place.framePosition);
    }
    // Closing follows the tray there now, not the one the last look found: a panel that went a
    // moment ago would otherwise leave Tamrel running with no window and no icon.
    new CloseRequestWatch(*mainWindow_, [this] {
        lastFrame_ = mainWindow_->frameGeometry();
        trayWatch_->recheck();
        followQuitPolicy();
    });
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
    if (!refusal_)
        wireCleanup();
    return true;
}

} // namespace tamrel
