#include "screens/quicksearch/QuickSearchPlacement.h"

#include <algorithm>
#include <cmath>

namespace tamrel {

namespace {

constexpr double kTopShare = 0.18;
constexpr int kLargestTopOffset = 150;

// Keeps [start, start + length) inside [low, low + room) when it fits; when it does not, its start
// sits at `low`, so the search field at the panel's top stays on the screen.
int clampInto(int start, int length, int low, int room) {
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}

} // namespace

std::optional<QPoint> quickSearchPanelOrigin(QPoint cursor, const std::vector<ScreenArea>& screens,
                                             std::optional<ScreenArea> primary, QSize panel) {
    const auto under = std::find_if(screens.begin(), screens.end(), [&](const ScreenArea& screen) {
        return screen.geometry.contains(cursor);
    });
    const std::optional<ScreenArea> target = under != screens.end() ? *under : primary;
    if (!target)
        return std::nullopt;
    const QRect free = target->available;
    const int offset =
        std::min(static_cast<int>(std::lround(free.height() * kTopShare)), kLargestTopOffset);
    const int x = free.x() + (free.width() - panel.width()) / 2;
    const int y = free.y() + offset;
    return QPoint(clampInto(x, panel.width(), free.x(), free.width()),
                  clampInto(y, panel.height(), free.y(), free.height()));
}

} // namespace tamrel
