#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace tamrel {

// The main window's first place on its screen: the size the layouts were drawn for, shrunk so
// that the window and its frame fit inside the screen's available area (what panels and docks
// leave), centred there. `frame` is the window manager's frame around the window; before the
// window is framed it is unknown (null) and a usual title bar and border are assumed.
struct FirstWindowPlace {
    // Where the frame's top-left corner goes: a window manager places the frame, not the
    // window inside it, at the position asked for.
    QPoint framePosition;
    QSize size; // the window's own area, without the frame
    QSize minimum;
    bool operator==(const FirstWindowPlace&) const = default;
};

inline constexpr QSize kPreferredWindowSize{1400, 880};
inline constexpr QSize kMinimumWindowSize{900, 620};
// A title bar and borders, assumed while the frame is not known yet.
inline constexpr QMargins kAssumedWindowFrame{8, 40, 8, 8};

FirstWindowPlace firstWindowPlace(const QRect& available, const QMargins& frame);

// Where a window shown again puts its frame's top-left corner: where the frame was when it
// closed, moved just enough to bring the whole frame inside the screen's available area (the
// top-left corner first, where the frame is larger).
QPoint keptFramePosition(const QRect& lastFrame, const QRect& available);

} // namespace tamrel
