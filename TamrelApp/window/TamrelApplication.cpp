#include "window/TamrelApplication.h"

#include "common/Paths.h"
#include "integration/DesktopFolderMonitor.h"
#include "integration/FileOpener.h"
#include "integration/QtPasteboard.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/TrayIcon.h"
#include "integration/XcbHotKeyBackend.h"
#include "model/AppModel.h"
#include "scaffold/TaskServices.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "window/AppShell.h"
#include "window/BrandingController.h"
#include "window/LocalOnlyNetworkAccess.h"
#include "window/TamrelRuntime.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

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

void prepareTamrelApplication() {
    QApplication::setApplicationName(QStringLiteral("Tamrel"));
    QApplication::setOrganizationName(QStringLiteral("Tamrel"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

int runTamrel(QApplication& application) {
    prepareTamrelApplication();
    // The desktop's facilities: the clipboard, and a folder monitor that never watches Tamrel's
    // own data. The watch-limit notice comes from the monitor's thread.
    TamrelRuntime::Options options;
    options.platform.pasteboard = std::make_shared<QtPasteboard>();
    QPointer<AppModel> modelForNotices;
    options.platform.makeFolderMonitor =
        desktopFolderMonitorFactory(paths::dataDirectory(), [&modelForNotices] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&modelForNotices] {
                    if (modelForNotices)
                        modelForNotices->reportStatus(QString::fromUtf8(kWatchLimitNotice));
                },
                Qt::QueuedConnection);
        });
    TamrelRuntime runtime(std::move(options));
    AppModel& model = runtime.model();
    modelForNotices = &model;
    QuickSearchShortcut hotKey(XcbHotKeyBackend::forApplication());
    QObject::connect(&hotKey, &QuickSearchShortcut::failed, &model,
                     [&model](const QString& message) { model.reportError(message); });
    QObject::connect(&hotKey, &QuickSearchShortcut::triggered, &runtime.shell(),
                     &AppShell::showSearch);
    AppShell& shell = runtime.shell();
    shell.hooks().configureShortcut = [&hotKey, &model] {
        hotKey.configure(model.shortcutChoice());
    };
    QObject::connect(&model, &AppModel::shortcutChoiceChanged, &hotKey,
                     [&hotKey, &model] { hotKey.configure(model.shortcutChoice()); });

    // Quick Search: a panel from the same engine, summoned by the hot key, the menu and Ctrl+K.
    FileOpener opener;
    QuickSearchPanelController quickSearch(
        runtime.engine(), model, TaskServices::standard().clock,
        QuickSearchPanelController::Actions{
            .open = [&opener](const QString& path) { opener.open(path); },
            .reveal = [&opener](const QString& path) { opener.reveal(path); },
            .showInLibrary = [&shell](const std::optional<LibraryRecord>& file,
                                      const QString& text) { shell.showInLibrary(file, text); },
        });
    shell.hooks().presentQuickSearch = [&quickSearch] { quickSearch.present(); };
    if (!runtime.openMainWindow())
        return 1;
#include "integration/TrayIcon.h"
#include "window/BrandingController.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
    return application.exec();
}

} // namespace tamrel
