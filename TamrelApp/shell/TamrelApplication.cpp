#include "shell/TamrelApplication.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TamrelPlugin)

namespace tamrel {

void registerTamrelQml(QQmlEngine& engine) {
    // The module's files live at qrc:/Tamrel/…; nothing outside the resources is imported.
    engine.addImportPath(QStringLiteral("qrc:/"));
}

int runTamrel(QApplication& application) {
    QApplication::setApplicationName(QStringLiteral("Tamrel"));
    QApplication::setOrganizationName(QStringLiteral("Tamrel"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    registerTamrelQml(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Tamrel/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}

} // namespace tamrel
