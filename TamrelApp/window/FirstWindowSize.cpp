/*
 * Computes window positions from plain rectangles: a centred first place, and a corrected place
 * for a window shown again.
 */
#include "window/FirstWindowSize.h"

#include <algorithm>

namespace tamrel {

FirstWindowPlace firstWindowPlace(const QRect& available, const QMargins& frame) {
    const QMargins room = frame.isNull() ? kAssumedWindowFrame : frame;
    const int freeWidth = std::max(1, available.width() - room.left() - room.right());
    const int freeHeight = std::max(1, available.height() - room.top() - room.bottom());
    // In a 1920 x 1080 area with the assumed frame, 1904 x 1032 is free, so the window gets 1400 x
    // 880 and its frame is offset by 252 and 76.
    const QSize size(std::min(kPreferredWindowSize.width(), freeWidth),
                     std::min(kPreferredWindowSize.height(), freeHeight));
    const QPoint framePosition(available.x() + (freeWidth - size.width()) / 2,
                               available.y() + (freeHeight - size.height()) / 2);
    // Bounded so the minimum never exceeds the size just chosen on a small screen.
    return {framePosition, size, size.boundedTo(kMinimumWindowSize)};
}

QPoint keptFramePosition(const QRect& lastFrame, const QRect& available) {
    // QRect::right() is left + width - 1, hence the + 1. The outer max lets the left edge win when
    // the frame is too wide.
    const int x = std::max(available.left(),
                           std::min(lastFrame.x(), available.right() + 1 - lastFrame.width()));
    const int y = std::max(available.top(),
                           std::min(lastFrame.y(), available.bottom() + 1 - lastFrame.height()));
    return {x, y};
}

} // namespace tamrel
