#include "window/FirstWindowSize.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

struct FirstPlaceCase {
    const char* name;
    QRect available;
    QMargins frame;
    QRect framed; // the window with its frame (the assumed one while the frame is unknown)
    QSize minimum;
};

// The window and its frame stay inside the available area, whatever the screen.
TEST(FirstWindowPlace, FitsTheScreensAvailableAreaWithItsFrame) {
    const FirstPlaceCase cases[] = {
        // 1366 x 768 with a 32-pixel panel along the bottom, before the frame is known.
        {"small laptop with a bottom panel",
         QRect(0, 0, 1366, 736),
         {},
         QRect(0, 0, 1366, 736),
         QSize(900, 620)},
        // The same with the panel on top and the window manager's real frame.
        {"top panel, known frame", QRect(0, 32, 1366, 736), QMargins(1, 22, 1, 5),
         QRect(0, 32, 1366, 736), QSize(900, 620)},
        {"full HD", QRect(0, 0, 1920, 1048), {}, QRect(252, 60, 1416, 928), QSize(900, 620)},
        {"1280 x 720", QRect(0, 0, 1280, 720), {}, QRect(0, 0, 1280, 720), QSize(900, 620)},
        {"second screen to the right",
         QRect(1920, 0, 1280, 1024),
         {},
         QRect(1920, 48, 1280, 928),
         QSize(900, 620)},
        {"tiny screen", QRect(0, 0, 800, 480), {}, QRect(0, 0, 800, 480), QSize(784, 432)},
    };
    for (const FirstPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FirstWindowPlace place = firstWindowPlace(c.available, c.frame);
        const QMargins frame = c.frame.isNull() ? kAssumedWindowFrame : c.frame;
        const QRect framed(place.framePosition, place.size.grownBy(frame));
        EXPECT_EQ(framed, c.framed);
        EXPECT_EQ(place.minimum, c.minimum);
        EXPECT_TRUE(c.available.contains(framed))
            << "the framed window runs past the available area";
        EXPECT_LE(place.minimum.width(), place.size.width());
        EXPECT_LE(place.minimum.height(), place.size.height());
    }
}

// A window shown again keeps its place when its frame is inside the available area, and is moved
// just inside it otherwise; a frame larger than the area keeps its top-left corner in it.
TEST(KeptFramePosition, BringsTheWholeFrameBackInsideTheAvailableArea) {
    const QRect available(0, 0, 1366, 736);
    const struct {
        const char* name;
        QRect lastFrame;
        QPoint placed;
    } cases[] = {
        {"inside", QRect(100, 50, 1000, 600), QPoint(100, 50)},
        {"filling the area", QRect(0, 0, 1366, 736), QPoint(0, 0)},
        {"a title bar too low", QRect(0, 52, 1366, 736), QPoint(0, 0)},
        {"past the right edge", QRect(600, 20, 1000, 600), QPoint(366, 20)},
        {"above and left", QRect(-40, -30, 900, 620), QPoint(0, 0)},
        {"larger than the area", QRect(200, 100, 1500, 800), QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keptFramePosition(c.lastFrame, available), c.placed);
    }
    EXPECT_EQ(keptFramePosition(QRect(2000, 900, 800, 600), QRect(1920, 0, 1280, 1024)),
              QPoint(2000, 424));
}

} // namespace
} // namespace tamrel
