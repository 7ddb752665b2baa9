#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace tamrel {

// One screen as the window system reports it, in global coordinates with the origin at the top
// left: its whole area and the part that panels and docks leave free.
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// The top-left corner of the Quick Search panel: horizontally centred on the free area of the
// screen under the cursor (else of the primary screen), its top 18 % of that area's height below
// the area's top but never more than 150 below it, then moved inside the free area where it fits
// there. None when there is no screen at all: the panel is then centred by the window system.
std::optional<QPoint> quickSearchPanelOrigin(QPoint cursor, const std::vector<ScreenArea>& screens,
                                             std::optional<ScreenArea> primary, QSize panel);

} // namespace tamrel
