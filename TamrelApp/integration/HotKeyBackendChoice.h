#pragma once

#include "integration/HotKeyBackend.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tamrel {

// Where the hot key comes from on the desktop Tamrel runs on.
enum class HotKeyDesktop {
    x11,    // a key grab on the X server
    portal, // the desktop portal's global shortcuts (a Wayland session)
    none,   // no desktop to ask (offscreen, say)
};

// A Wayland session uses the portal even when Tamrel itself runs through XWayland: an X11 grab
// there fires only while an X11 window has the focus.
HotKeyDesktop hotKeyDesktopFor(const QString& platformName, const QByteArray& waylandDisplay,
                               const QByteArray& sessionType);

// The backend for the running application, from its platform and the session's environment.
std::unique_ptr<HotKeyBackend> makeHotKeyBackend();

} // namespace tamrel
