#include "shell/TamrelApplication.h"

#include "shell/LocalOnlyNetworkAccess.h"
#include "shell/TamrelRuntime.h"

#include <QApplication>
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

void prepareTamrelApplication() {
    QApplication::setApplicationName(QStringLiteral("Tamrel"));
    QApplication::setOrganizationName(QStringLiteral("Tamrel"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

int runTamrel(QApplication& application) {
    prepareTamrelApplication();
    TamrelRuntime runtime(TamrelRuntime::Options{});
    if (!runtime.openMainWindow())
        return 1;
    return application.exec();
}

} // namespace tamrel
