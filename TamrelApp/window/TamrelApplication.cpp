#include "window/TamrelApplication.h"

#include "common/Paths.h"
#include "integration/DesktopFolderMonitor.h"
#include "integration/QtClipboard.h"
#include "integration/QuitSignals.h"
#include "integration/SingleInstance.h"
#include "kit/KitAccessibility.h"
#include "kit/Symbols.h"
#include "model/FinishMainThreadWork.h"
#include "model/ThreadPoolExecutor.h"
#include "scaffold/TaskServices.h"
#include "window/LocalOnlyNetworkAccess.h"
#include "window/SoftwareOpenGl.h"
#include "window/TamrelRuntime.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TamrelPlugin)

namespace tamrel {

namespace {

constexpr const char* kWatchLimitNotice =
    "Too many folders to watch for changes: Tamrel checks them again from time to time instead.";

} // namespace

void registerTamrelQml(QQmlEngine& engine) {
    KitAccessibility::install();
    // The symbol font joins the font database before any text is laid out: a font added later
    // empties the font caches and has every text of the window laid out again.
    Symbols::loadFont();
    // The module's files live at qrc:/Tamrel/…; nothing outside the resources is imported.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Stateless and shared by every engine; an engine does not own its factory.
    static LocalOnlyNetworkAccessFactory localOnly;
    engine.setNetworkAccessManagerFactory(&localOnly);
}

void nameTamrelApplication() {
    QApplication::setApplicationName(QStringLiteral("Tamrel"));
    QApplication::setOrganizationName(QStringLiteral("Tamrel"));
    // The installed tamrel.desktop: docks, task switchers and portals take the name and icon
    // from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tamrel"));
}

void prepareTamrelApplication() {
    nameTamrelApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

int runTamrel(QApplication& application) {
    // A second launch for the same data folder shows the running Tamrel's window and ends. One
    // made while that Tamrel does not answer (frozen, or quitting) shows its own window, which
    // says so, and takes the library once that Tamrel has gone, or ends once it answers.
    SingleInstance instance(QString::fromStdString(paths::dataDirectory()));
    const QByteArray activationToken = SingleInstance::launcherActivationToken();
    if (instance.isHeldElsewhere() &&
        instance.handOver(activationToken) == SingleInstance::HandOver::shown)
        return 0;
    // The session bus is reached on a worker while the window is made: the colour scheme, the
    // tray and the hot key ask for it as they start, and the first to ask waits for the connection.
    TaskServices::standard().executor->post([] { QDBusConnection::sessionBus(); },
                                            BackgroundExecutor::Priority::userInitiated);
    // From the moment the event loop ends, later launches wait for the lock instead of asking a
    // Tamrel that is going.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance,
                     &SingleInstance::stopListening);
    prepareTamrelApplication();
    preferSoftwareRendererWithoutGpu();
    // A logout's SIGTERM, Ctrl+C in a terminal and a closed terminal's SIGHUP quit as Quit does,
    // from the moment the event loop runs.
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    // The desktop's facilities: the clipboard, and a folder monitor that never watches Tamrel's
    // own data. The watch-limit notice comes from the monitor's thread.
    TamrelRuntime::Options options;
    // Without the lock, the window says why and touches no file of the data folder.
    if (const std::optional<QString>& refusal = instance.refusal())
        options.model.refusal = refusal->toStdString();
    options.platform.clipboard = std::make_shared<QtClipboard>();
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
    int status = 0;
    {
        TamrelRuntime runtime(std::move(options));
        modelForNotices = &runtime.model();
        runtime.showOnRequest(instance);
        if (!runtime.openMainWindow())
            return 1;
        if (instance.isHeldElsewhere()) {
            QObject::connect(&instance, &SingleInstance::lockTaken, &runtime.model(),
                             [&runtime] { runtime.takeDataFolder(); });
            QObject::connect(&instance, &SingleInstance::shownElsewhere, &application,
                             [] { QCoreApplication::exit(0); });
            instance.waitForLock(activationToken);
        }
        status = application.exec();
    }
    // The runtime cancelled its tasks as it went; the ones that were waiting (a scan's last
    // file, a timer) end now and close what they held, the index among them.
    if (auto* pool = dynamic_cast<ThreadPoolExecutor*>(TaskServices::standard().executor.get()))
        pool->waitForDone();
    finishMainThreadWork();
    return status;
}

} // namespace tamrel
