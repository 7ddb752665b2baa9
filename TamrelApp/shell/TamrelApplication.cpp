#include "shell/TamrelApplication.h"

#include "model/AppModel.h"
#include "shell/AppContext.h"
#include "shell/AppShell.h"
#include "shell/BrandingController.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/PortalColorScheme.h"
#include "shell/TrayIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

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
    engine.load(QUrl(QStringLiteral("qrc:/Tamrel/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    mainWindow = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!mainWindow)
        return 1;

    // The tray icon lives as long as the process; without a tray, closing the window quits.
    std::unique_ptr<TrayIcon> tray;
    if (TrayIcon::isAvailable()) {
        tray = std::make_unique<TrayIcon>(
            engine, TrayIcon::Actions{
                        .openMain = [&shell] { shell.hooks().openMainWindow(); },
                        .search = [&shell] { shell.showSearch(); },
                        .quit = [] { QApplication::quit(); },
                    });
    }
    QApplication::setQuitOnLastWindowClosed(!tray);

    // The window and tray icons show the artwork for the theme and the scheme in force.
    BrandingController branding(
        model.themeChoice(), model.appearance(),
        [&colorScheme] { return colorScheme.scheme() == ColorScheme::dark; },
        [&tray](BrandArtwork, const QImage& image) {
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
            if (tray)
                tray->setImage(image);
        });
    const auto settingsChanged = [&branding, &model] {
        branding.setTheme(model.themeChoice());
        branding.setAppearance(model.appearance());
        branding.refreshAppearance();
    };
    QObject::connect(&model, &AppModel::themeChoiceChanged, &branding, settingsChanged);
    QObject::connect(&model, &AppModel::appearanceChanged, &branding, settingsChanged);
    QObject::connect(&colorScheme, &SystemColorScheme::schemeChanged, &branding,
                     [&branding] { branding.refreshAppearance(); });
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
