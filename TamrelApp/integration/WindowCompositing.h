#pragma once

namespace tamrel {

// Whether the desktop composites windows, so that a window's transparent parts show what lies
// below. On X11 that holds while a compositing manager owns the screen's `_NET_WM_CM_S<n>`
// selection; without one, transparent corners are drawn black. Wayland always composites.
bool windowsAreComposited();

} // namespace tamrel
