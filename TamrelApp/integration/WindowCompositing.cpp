/*
 * Tells whether transparent window parts will show what lies below. Only under Qt's xcb platform
 * does it ask the X server, over a short-lived connection of its own; other platforms get a plain
 * true.
 */
#include "integration/WindowCompositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace tamrel {

namespace {

bool x11ScreenIsComposited() {
    const QByteArray display = qgetenv("DISPLAY");
    int screen = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // Owned before the error check, because xcb_connect returns an object that must be
    // disconnected even when connecting failed.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owned(connection,
                                                                               xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    // xcb_connect has filled in the default screen's number, so display ":0.1" gives
    // "_NET_WM_CM_S1".
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    // A failed query counts as not composited, like a selection without an owner.
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool windowsAreComposited() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11ScreenIsComposited();
    // Wayland composites every window; offscreen rendering draws transparency as it is.
    return true;
}

} // namespace tamrel
