/*
 * Picks the hot key backend from the Qt platform name and two session variables. The decision
 * depends on its arguments alone; makeHotKeyBackend feeds it the live values and falls back to the
 * unavailable backend when nothing else fits.
 */
#include "integration/HotKeyBackendChoice.h"

#include "integration/PortalHotKeyBackend.h"
#include "integration/XcbHotKeyBackend.h"

#include <QGuiApplication>

namespace tamrel {

HotKeyDesktop hotKeyDesktopFor(const QString& platformName, const QByteArray& waylandDisplay,
                               const QByteArray& sessionType) {
    if (platformName.startsWith(QLatin1String("wayland")))
        return HotKeyDesktop::portal;
    if (platformName != QLatin1String("xcb"))
        return HotKeyDesktop::none;
    // For example, platform xcb with WAYLAND_DISPLAY set to wayland-0 gives the portal.
    if (!waylandDisplay.isEmpty() || sessionType == "wayland")
        return HotKeyDesktop::portal;
    return HotKeyDesktop::x11;
}

std::unique_ptr<HotKeyBackend> makeHotKeyBackend() {
    switch (hotKeyDesktopFor(QGuiApplication::platformName(), qgetenv("WAYLAND_DISPLAY"),
                             qgetenv("XDG_SESSION_TYPE"))) {
    case HotKeyDesktop::x11:
        // An X11 backend that reports itself unavailable is dropped for the fallback below.
        if (auto backend = std::make_unique<XcbHotKeyBackend>(); backend->isAvailable())
            return backend;
        break;
    case HotKeyDesktop::portal:
        return std::make_unique<PortalHotKeyBackend>();
    case HotKeyDesktop::none:
        break;
    }
    return std::make_unique<UnavailableHotKeyBackend>();
}

} // namespace tamrel
