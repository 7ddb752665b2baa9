/*
 * Gives the address of the tray menu's QML in Qt resources.
 */
#include "integration/Tray.h"

#include <QUrl>

namespace tamrel {

QUrl trayMenu() {
    return QUrl(QStringLiteral("qrc:/Tamrel/window/TrayMenu.qml"));
}

} // namespace tamrel
