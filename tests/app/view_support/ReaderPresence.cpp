/*
 * Reads and switches the active state of the platform plugin's accessibility object, reached
 * through Qt's private headers.
 */
#include "view_support/ReaderPresence.h"

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace tamrel::test {
namespace {

QPlatformAccessibility* platformAccessibility() {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

bool readerListening() {
    QPlatformAccessibility* accessibility = platformAccessibility();
    return accessibility && accessibility->isActive();
}

void setReaderListening(bool listening) {
    // With no accessibility object the call does nothing and readerListening() stays false, so
    // reading it back shows whether the switch took.
    if (QPlatformAccessibility* accessibility = platformAccessibility())
        accessibility->setActive(listening);
}

} // namespace tamrel::test
