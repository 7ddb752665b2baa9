#include "shell/TamrelApplication.h"

#include "model/AppModel.h"
#include "shell/AppContext.h"
#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/PortalColorScheme.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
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

    // The model outlives the engine and every window it made.
    AppModel model(AppPlatform{}, AppModel::Options{});
    PortalColorScheme colorScheme;
    QQmlApplicationEngine engine;
    registerTamrelQml(engine);
    AppContext::attach(engine, &model);
    AppContext::attachColorScheme(engine, &colorScheme);
    engine.load(QUrl(QStringLiteral("qrc:/Tamrel/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}

} // namespace tamrel
