#pragma once

#include "index/LibraryRecord.h"
#include "model/AppSection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QQmlEngine;

namespace tamrel {

class AppModel;

// The application-wide wiring around the model: it lives as long as the process (not as long as
// the main window), answers Quick Search requests, shows the main window on a section and runs
// the start-up steps each time the window's content is shown. Desktop facilities come in as
// hooks; a missing hook is simply not called.
class AppShell final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> presentQuickSearch; // toggles the Quick Search panel
        std::function<void()> configureShortcut;  // registers the global hot key
        std::function<void()> openMainWindow;     // shows, raises and activates the window
        std::function<void()> lockVault;          // the window closed
    };

    AppShell(AppModel& model, Hooks hooks, QObject* parent = nullptr);

    // The application-wide shell that menu commands of `engine`'s views call into; without one
    // they reach only the model.
    static void attach(QQmlEngine& engine, AppShell* shell);
    static AppShell* of(const QQmlEngine& engine);

    AppModel& model() const { return *model_; }
    Hooks& hooks() { return hooks_; }

    // Toggles the Quick Search panel.
    void showSearch();
    // Selects `section`, then opens the main window and brings it forward.
    void showMain(AppSection section);
    // What Quick Search calls to show a result, or all results for `query`, in the library.
    void showInLibrary(const std::optional<LibraryRecord>& file, const QString& query);
    // Selects the settings and opens the main window.
    void showSettings();
    void configureShortcut();

    // The start-up steps, each time the main window's content is shown.
    void mainWindowShown();
    void mainWindowClosed();

signals:
    // Quick Search showed a file in the library (to show it, or for a review of its Trash
    // there): the window puts the keyboard on it in the list.
    void fileShownInLibrary();

private:
    void commandPaletteRequested();

    QPointer<AppModel> model_;
    Hooks hooks_;
};

} // namespace tamrel
