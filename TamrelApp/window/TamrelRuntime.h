#pragma once

#include "integration/DownloadsMenu.h"
#include "integration/FileOpener.h"
#include "integration/HotKeyBackend.h"
#include "integration/QuickFolderPicker.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/SystemColorScheme.h"
#include "integration/TrayIcon.h"
#include "integration/TrayWatch.h"
#include "model/AppModel.h"
#include "model/CleanupModel.h"
#include "model/VaultLockSignals.h"
#include "model/VaultModel.h"
#include "window/AppShell.h"
#include "window/BrandingController.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tamrel {

class QuickSearchPanelController;
class SingleInstance;

// The application's objects, created once in start-up order and kept for the whole process: the
// model, the shell around it, the desktop's colour scheme, the QML engine that every window
// shares, the Quick Search panel and its hot key, the tray icon and the branding that keeps the
// window and tray icons on the theme's artwork. The engine and its windows go first when it ends.
class TamrelRuntime {
public:
    struct Options {
        AppModel::Options model;
        AppPlatform platform;
        // None: the desktop's scheme as the appearance portal reports it.
        std::unique_ptr<SystemColorScheme> colorScheme;
        // None: the desktop's own system-wide keys.
        std::unique_ptr<HotKeyBackend> hotKeyBackend;
        // None: whether the desktop shows a tray. Asked again as the desktop changes, and every
        // `trayRecheckMilliseconds`.
        std::function<bool()> trayAvailable;
        int trayRecheckMilliseconds = 5000;
        // None: leaving Tamrel, and sleep and session changes as logind reports them.
        std::unique_ptr<VaultLockSignals> vaultLockSignals;
        // What cleanup learns about an image or an application; none: what the files tell.
        CleanupMetadataSource cleanupMetadata;
    };

    explicit TamrelRuntime(Options options);
    ~TamrelRuntime();

    AppModel& model() { return *model_; }
    CleanupModel& cleanup() { return *cleanup_; }
    AppShell& shell() { return *shell_; }
    VaultModel& vault() { return *vault_; }
    QQmlApplicationEngine& engine() { return *engine_; }
    SystemColorScheme& colorScheme() { return *colorScheme_; }
    QQuickWindow* mainWindow() const { return mainWindow_; }
    QuickSearchShortcut& hotKey() { return *hotKey_; }
    QuickSearchPanelController& quickSearch() { return *quickSearch_; }
    BrandingController& branding() { return *branding_; }
    // Null until the desktop first shows a tray.
    TrayIcon* trayIcon() const { return tray_.get(); }
    TrayWatch& trayWatch() { return *trayWatch_; }
    // The tray's downloads menu; null where the desktop has no tray.
    DownloadsMenu* downloadsMenu() const { return downloadsMenu_.get(); }

    // Whether closing the main window leaves Tamrel running: while the tray there now or the hot
    // key can bring it back.
    bool keepsRunningWithoutWindow() const;

    // Opens the main window; false when it could not be loaded.
    bool openMainWindow();
    // Shows and raises the main window whenever a later launch of Tamrel asks `instance` for it.
    void showOnRequest(SingleInstance& instance);
    // The data folder this Tamrel was refused came free: the library, the cleanup workspace and
    // the vault open as at start, and the hot key is taken.
    void takeDataFolder();

private:
    void followQuitPolicy();
    // Puts the closed main window back where its frame was, inside its screen, before it shows.
    void placeShownAgain();
    // Puts Tamrel's icon and its downloads menu in the tray, once one is there.
    void makeTray();
    // Hands the cleanup workspace its hooks, loads it and keeps it told of the connected folders,
    // changed files, activation and the 300-second refresh.
    void wireCleanup();

    // Why this Tamrel may not use its data folder (another Tamrel may hold it), when it may not.
    std::optional<std::string> refusal_;
    std::shared_ptr<QuickFolderPicker> folderPicker_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<CleanupModel> cleanup_;
    bool cleanupWired_ = false;
    std::unique_ptr<VaultLockSignals> vaultLockSignals_;
    std::unique_ptr<VaultModel> vault_;
    std::unique_ptr<AppShell> shell_;
    std::unique_ptr<SystemColorScheme> colorScheme_;
    std::unique_ptr<QuickSearchShortcut> hotKey_;
    FileOpener opener_;
    std::unique_ptr<BrandingController> branding_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    std::unique_ptr<QuickSearchPanelController> quickSearch_;
    std::unique_ptr<TrayWatch> trayWatch_;
    std::unique_ptr<TrayIcon> tray_;
    QImage trayImage_;
    std::unique_ptr<DownloadsMenu> downloadsMenu_;
    QPointer<QQuickWindow> mainWindow_;
    // Where the main window's frame was when it last closed.
    QRect lastFrame_;
};

} // namespace tamrel
