#include "integration/WindowActivation.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>

namespace tamrel {
namespace {

// The plugin hands its functions out under a generic type; `void (*)()` is the type every function
// pointer may pass through.
template <typename Function, typename Generic> Function nativeFunction(Generic generic) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(generic));
}

// The click's time in an X11 startup identifier ("…_TIME12345"), or 0.
quint32 startupTime(const QByteArray& startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool number = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&number);
    return number ? time : 0;
}

// Hands the X11 connection the launcher's startup identifier (set on the window as it is shown
// and ended once it is) and the time of the click that launched it, which the window manager
// weighs against the time of the last input in other windows.
void prepareX11Activation(QWindow& window, const QByteArray& startupId) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    using SetStartupId = void (*)(const char*);
    if (auto setId = nativeFunction<SetStartupId>(
            native->nativeResourceFunctionForIntegration("setstartupid")))
        setId(startupId.constData());
    const quint32 time = startupTime(startupId);
    if (time == 0 || !window.screen())
        return;
    using SetTime = void (*)(QScreen*, quint32);
    for (const char* resource : {"setapptime", "setappusertime"})
        if (auto setTime = nativeFunction<SetTime>(
                native->nativeResourceFunctionForScreen(QByteArray(resource))))
            setTime(window.screen(), time);
}

} // namespace

void showActivated(QWindow& window, const QByteArray& activationToken) {
    const QString platform = QGuiApplication::platformName();
    const bool x11 = platform == QLatin1String("xcb") && !activationToken.isEmpty();
    const bool wasVisible = window.isVisible();
    // Qt's Wayland activation takes the token from the environment once, at the next activation
    // request.
    if (platform.startsWith(QLatin1String("wayland")) && !activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    if (x11)
        prepareX11Activation(window, activationToken);
    window.show();
    window.raise();
    window.requestActivate();
    // A window that was already shown never used the identifier: the next window shown must not
    // take it.
    if (x11 && wasVisible)
        prepareX11Activation(window, QByteArray());
}

} // namespace tamrel
