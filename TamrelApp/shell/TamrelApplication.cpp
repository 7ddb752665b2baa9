#include "shell/TamrelApplication.h"

#include "common/Paths.h"
#include "model/AppModel.h"
#include "shell/AppContext.h"
#include "shell/AppShell.h"
#include "shell/DesktopFolderMonitor.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/PortalColorScheme.h"
#include "shell/QtPasteboard.h"
#include "shell/QuickSearchShortcut.h"
#include "shell/XcbHotKeyBackend.h"

#include <QApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TamrelPlugin)

namespace tamrel {

namespace {

constexpr const char* kWatchLimitNotice =
    "Too many folders to watch for changes: Tamrel checks them again from time to time instead.";

} // namespace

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
    // The desktop's facilities: the clipboard, and a folder monitor that never watches Tamrel's
    // own data. The watch-limit notice comes from the monitor's thread.
    AppPlatform platform;
    platform.pasteboard = std::make_shared<QtPasteboard>();
    QPointer<AppModel> modelForNotices;
    platform.makeFolderMonitor =
        desktopFolderMonitorFactory(paths::dataDirectory(), [&modelForNotices] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&modelForNotices] {
                    if (modelForNotices)
                        modelForNotices->reportStatus(QString::fromUtf8(kWatchLimitNotice));
                },
                Qt::QueuedConnection);
        });
    AppModel model(std::move(platform), AppModel::Options{});
    modelForNotices = &model;
    QuickSearchShortcut hotKey(XcbHotKeyBackend::forApplication());
    QObject::connect(&hotKey, &QuickSearchShortcut::failed, &model,
                     [&model](const QString& message) { model.reportError(message); });
    QPointer<QQuickWindow> mainWindow;
    AppShell shell(model, AppShell::Hooks{
                              .presentQuickSearch = {},
                              .configureShortcut =
                                  [&hotKey, &model] { hotKey.configure(model.shortcutChoice()); },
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
    QObject::connect(&hotKey, &QuickSearchShortcut::triggered, &shell, &AppShell::showSearch);
    PortalColorScheme colorScheme;
    QQmlApplicationEngine engine;
    registerTamrelQml(engine);
    AppContext::attach(engine, &model);
    AppContext::attachColorScheme(engine, &colorScheme);
    AppContext::attachShell(engine, &shell);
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
