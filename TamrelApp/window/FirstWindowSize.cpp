#include "window/FirstWindowSize.h"

#include <algorithm>

namespace tamrel {

FirstWindowPlace firstWindowPlace(const QRect& available, const QMargins& frame) {
    const QMargins room = frame.isNull() ? kAssumedWindowFrame : frame;
    const int freeWidth = std::max(1, available.width() - room.left() - room.right());
    const int freeHeight = std::max(1, available.height() - room.top() - room.bottom());
    const QSize size(std::min(kPreferredWindowSize.width(), freeWidth),
                     std::min(kPreferredWindowSize.height(), freeHeight));
    const QPoint framePosition(available.x() + (freeWidth - size.width()) / 2,
                               available.y() + (freeHeight - size.height()) / 2);
    return {framePosition, size, size.boundedTo(kMinimumWindowSize)};
}

} // namespace tamrel
