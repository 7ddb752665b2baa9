/*
 * Checks the outline of a folder shape, a raised tab on the left of a rounded body, as a list of
 * path steps and as SVG path data. One test goes through the steps in a square where sizes read as
 * percentages, and the others cover an uneven size and the text form.
 */
#include "kit/FolderOutline.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using K = PathStep::Kind;

TEST(FolderOutline, InASquareOf100) {
    const auto steps = folderOutline({100, 100});
    ASSERT_EQ(steps.size(), 12u);
    // A step holds its kind, its end point and, for a curve, the control point.
    EXPECT_EQ(steps[0], (PathStep{K::move, {15, 0}, {}}));
    EXPECT_EQ(steps[1], (PathStep{K::line, {30, 0}, {}}));
    EXPECT_EQ(steps[2], (PathStep{K::quad, {43, 15}, {36, 0}}));
    EXPECT_EQ(steps[3], (PathStep{K::line, {85, 15}, {}}));
    EXPECT_EQ(steps[4], (PathStep{K::quad, {100, 30}, {100, 15}}));
    EXPECT_EQ(steps[5], (PathStep{K::line, {100, 85}, {}}));
    EXPECT_EQ(steps[6], (PathStep{K::quad, {85, 100}, {100, 100}}));
    EXPECT_EQ(steps[7], (PathStep{K::line, {15, 100}, {}}));
    EXPECT_EQ(steps[8], (PathStep{K::quad, {0, 85}, {0, 100}}));
    EXPECT_EQ(steps[9], (PathStep{K::line, {0, 15}, {}}));
    EXPECT_EQ(steps[10], (PathStep{K::quad, {15, 0}, {0, 0}}));
    // Only the kind is compared, as closing the path needs no point.
    EXPECT_EQ(steps[11].kind, K::close);
}

// The back of the card's folder: corners from the height alone.
TEST(FolderOutline, AtTheCardsBackSize) {
    const auto steps = folderOutline({57, 46});
    // The corner is 15% of the height, 0.15 x 46 = 6.9, while the tab's positions follow the
    // width: 0.30 x 57 = 17.1 and 0.43 x 57 = 24.51.
    EXPECT_DOUBLE_EQ(steps[0].to.x(), 6.9);
    EXPECT_DOUBLE_EQ(steps[1].to.x(), 17.1);
    EXPECT_NEAR(steps[2].to.x(), 24.5, 0.02);
    EXPECT_DOUBLE_EQ(steps[2].to.y(), 6.9);
    // The body's top edge lies one corner down and the curve ends one further: 2 x 6.9 = 13.8.
    EXPECT_DOUBLE_EQ(steps[4].to.y(), 13.8);
    EXPECT_DOUBLE_EQ(steps[5].to.y(), 46 - 6.9);

    // As path data for views.
    const QString svg = svgPathData(steps);
    EXPECT_TRUE(svg.startsWith(QStringLiteral("M 6.9 0 L 17.1 0 Q 20.52 0 24.51 6.9")));
    EXPECT_TRUE(svg.endsWith(QStringLiteral("Z")));
}

TEST(FolderOutline, SvgPathForViews) {
    // The same square as in the first test, written as text: a curve lists its control point
    // before its end point.
    EXPECT_EQ(FolderOutline::svgPath(100, 100),
              QStringLiteral("M 15 0 L 30 0 Q 36 0 43 15 L 85 15 Q 100 15 100 30 L 100 85 Q 100 "
                             "100 85 100 L 15 100 Q 0 100 0 85 L 0 15 Q 0 0 15 0 Z"));
}

} // namespace
} // namespace tamrel
