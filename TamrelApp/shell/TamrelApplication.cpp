#include "shell/TamrelApplication.h"

#include "library/QuickSearchPanelController.h"
#include "model/AppModel.h"
#include "shell/AppContext.h"
#include "shell/AppShell.h"
#include "shell/FileOpener.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/PortalColorScheme.h"
#include "shell/QuickSearchShortcut.h"
#include "shell/TaskServices.h"
#include "shell/XcbHotKeyBackend.h"

#include <QApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TamrelPlugin)

namespace tamrel {

void registerTamrelQml(QQmlEngine& engine) {
    // The module's files live at qrc:/Tamrel/…; nothing outside the resources is imported.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Stateless and shared by every engine; an engine does not own its factory.
    static LocalOnlyNetworkAccessFactory localOnly;
    engine.setNetworkAccessManagerFactory(&localOnly);
}

int runTamrel(QApplication& application) {
    QApplication::setApplicationName(QStringLiteral("Tamrel"));
    QApplication::setOrganizationName(QStringLiteral("Tamrel"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Created once, in this order, and kept for the whole process; the engine and its windows go
    // first.
    AppModel model(AppPlatform{}, AppModel::Options{});
    QPointer<QQuickWindow> mainWindow;
    AppShell shell(model, AppShell::Hooks{
                              .presentQuickSearch = {},
                              .configureShortcut = {},
                              .openMainWindow =
                                  [&mainWindow] {
                                      if (!mainWindow)
                                          return;
                                      mainWindow->show();
                                      mainWindow->raise();
                                      mainWindow->requestActivate();
                                  },
                              .lockVault = {},
                          });
    PortalColorScheme colorScheme;
    QQmlApplicationEngine engine;
    registerTamrelQml(engine);
    AppContext::attach(engine, &model);
    AppContext::attachColorScheme(engine, &colorScheme);
    AppContext::attachShell(engine, &shell);

    // Quick Search: a panel from the same engine, summoned by the hot key, the menu and Ctrl+K.
    FileOpener opener;
    QuickSearchPanelController quickSearch(
        engine, model, TaskServices::standard().clock,
        QuickSearchPanelController::Actions{
            .open = [&opener](const QString& path) { opener.open(path); },
            .reveal = [&opener](const QString& path) { opener.reveal(path); },
            .showInLibrary = [&shell](const std::optional<LibraryRecord>& file,
                                      const QString& text) { shell.showInLibrary(file, text); },
        });
    QuickSearchShortcut shortcut(std::make_unique<XcbHotKeyBackend>());
    QObject::connect(&shortcut, &QuickSearchShortcut::triggered, &shell, &AppShell::showSearch);
    shell.hooks().presentQuickSearch = [&quickSearch] { quickSearch.present(); };
    shell.hooks().configureShortcut = [&shortcut, &model] {
        shortcut.configure(model.shortcutChoice());
    };

    engine.load(QUrl(QStringLiteral("qrc:/Tamrel/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    mainWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!mainWindow)
        return 1;
    // The start-up steps run each time the window is shown; closing it locks the vault.
    QObject::connect(mainWindow, &QWindow::visibleChanged, &shell, [&shell](bool visible) {
        if (visible)
            shell.mainWindowShown();
        else
            shell.mainWindowClosed();
    });
    if (mainWindow->isVisible())
        shell.mainWindowShown();
    return application.exec();
}

} // namespace tamrel
