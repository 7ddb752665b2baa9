#pragma once

#include <QByteArray>

class QWindow;

namespace tamrel {

// Shows `window` and asks the desktop to raise it with the keyboard focus, vouched for by the
// token a launcher handed a later launch of Tamrel (empty: none). A desktop that prevents focus
// stealing gives the focus only to a request that carries the launcher's token: on Wayland the
// activation token, on X11 the startup identifier and the time of the click it holds.
void showActivated(QWindow& window, const QByteArray& activationToken);

} // namespace tamrel
