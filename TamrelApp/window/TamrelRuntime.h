#pragma once

#include "integration/QuickFolderPicker.h"
#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"
#include "window/AppShell.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

namespace tamrel {

// The application's objects, created once in start-up order and kept for the whole process: the
// model, the shell around it, the desktop's colour scheme and the QML engine that every window
// shares. The engine and its windows go first when it ends.
class TamrelRuntime {
public:
    struct Options {
        AppModel::Options model;
        AppPlatform platform;
        // None: the desktop's scheme as the appearance portal reports it.
        std::unique_ptr<SystemColorScheme> colorScheme;
    };

    explicit TamrelRuntime(Options options);
    ~TamrelRuntime();

    AppModel& model() { return *model_; }
    AppShell& shell() { return *shell_; }
    QQmlApplicationEngine& engine() { return *engine_; }
    SystemColorScheme& colorScheme() { return *colorScheme_; }
    QQuickWindow* mainWindow() const { return mainWindow_; }

    // Opens the main window; false when it could not be loaded.
    bool openMainWindow();

private:
    std::shared_ptr<QuickFolderPicker> folderPicker_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<AppShell> shell_;
    std::unique_ptr<SystemColorScheme> colorScheme_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> mainWindow_;
};

} // namespace tamrel
