#include "kit/AppTheme.h"
#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A card, a glass control and a prominent one on the workspace background.
const QByteArray kScene = R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 700; height: 300
    color: AppPalette.background
    WorkspaceBackground { objectName: "workspace"; anchors.fill: parent }
    Item { x: 40; y: 40; width: 240; height: 160; CardBackground { anchors.fill: parent; radius: 20 } }
    Item { x: 340; y: 40; width: 200; height: 44; GlassBackground { anchors.fill: parent; radius: 14 } }
    Item { x: 340; y: 120; width: 200; height: 44
           GlassBackground { anchors.fill: parent; radius: 20; prominent: true } }
}
)";

// `top` at `opacity` over an opaque `bottom`.
QColor over(const QColor& top, double opacity, const QColor& bottom) {
    const auto mix = [&](double a, double b) { return a * opacity + b * (1 - opacity); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

struct Sampled {
    QColor cardCentre;
    QColor cardEdge;    // on the card's left border line
    QColor cardOutside; // just outside the card, in its shadow
    QColor glassCentre;
    QColor glassEdge; // on the glass control's border, near its bottom-right end
    QColor prominentCentre;
    QColor farCorner; // bottom-right, away from the glows' centres
};

class KitPixelTest : public ::testing::TestWithParam<ColorScheme> {
protected:
    Sampled render(bool reduceTransparency) {
        h.model->settings()->setAppearance(QStringLiteral("system"));
        ViewHost host(h.model.get(), GetParam());
        host.settings.setReduceTransparency(reduceTransparency);
        QQuickWindow* window = host.show(kScene);
        if (!window)
            return {};
        const QImage image = window->grabWindow();
        const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
        return {at(160, 120), at(40, 120),  at(160, 40 + 160 + 3), at(440, 62),
                at(520, 83),  at(440, 142), at(699, 299)};
    }

    void SetUp() override {
        h.open();
        h.settle();
    }

    ModelHarness h;
};

TEST_P(KitPixelTest, CardsAndControlsDrawTheirFillsBordersAndShadows) {
    const ThemeRoles roles = themeRoles(AppTheme::minimal, GetParam());
    const bool dark = GetParam() == ColorScheme::dark;
    const Sampled s = render(false);

    // The card's fill is the surface at 0.85 over what lies behind it (a faint glow at most).
    const QColor cardFill = over(roles.surface, 0.85, roles.background);
    EXPECT_LE(distance(s.cardCentre, cardFill), 4) << s.cardCentre.name().toStdString();
    // Its border is the border colour, darker than the fill in light, lighter in dark.
    EXPECT_GE(distance(s.cardEdge, s.cardCentre), dark ? 6 : 8) << s.cardEdge.name().toStdString();
    // The glass control: material and surface over the background, with a brighter top edge.
    EXPECT_LE(distance(s.glassCentre, s.cardCentre), 12);
    EXPECT_GE(distance(s.glassEdge, s.glassCentre), 4) << s.glassEdge.name().toStdString();

    // The prominent control is the accent.
    EXPECT_LE(distance(s.prominentCentre, roles.accent), 12)
        << s.prominentCentre.name().toStdString();
}

TEST_P(KitPixelTest, ReduceTransparencyMakesEverythingOpaqueAndDropsTheGlows) {
    const ThemeRoles roles = themeRoles(AppTheme::minimal, GetParam());
    const Sampled s = render(true);
    EXPECT_LE(distance(s.cardCentre, roles.surface), 1) << s.cardCentre.name().toStdString();
    EXPECT_LE(distance(s.glassCentre, roles.surface), 1) << s.glassCentre.name().toStdString();
    EXPECT_LE(distance(s.farCorner, roles.background), 1) << s.farCorner.name().toStdString();
    // The card keeps its shadow: just below it the background is a little darker.
    if (GetParam() == ColorScheme::light) {
        EXPECT_LE(s.cardOutside.lightness(), roles.background.lightness() - 2);
    } else {
        EXPECT_LE(s.cardOutside.lightness(), roles.background.lightness());
    }
    EXPECT_LE(distance(s.prominentCentre, roles.accent), 12)
        << "a prominent control looks the same";
}

INSTANTIATE_TEST_SUITE_P(Schemes, KitPixelTest,
                         ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& testCase) {
                             return testCase.param == ColorScheme::dark ? "dark" : "light";
                         });

} // namespace
} // namespace tamrel::test

namespace tamrel::test {
namespace {

const QByteArray kSelection = R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 200; height: 60
    SidebarSelection { objectName: "marker"; anchors.fill: parent }
}
)";

// The marker fades over 0.12 s, and changes at once with Reduce Motion.
TEST(KitMotionTest, SelectionFadesUnlessReduceMotionIsOn) {
    ModelHarness h;
    h.open();
    h.settle();
    for (bool reduceMotion : {false, true}) {
        ViewHost host(h.model.get());
        host.settings.setReduceMotion(reduceMotion);
        ASSERT_NE(host.show(kSelection), nullptr);
        QObject* marker = host.find("marker");
        ASSERT_NE(marker, nullptr);
        marker->setProperty("active", true);
        const double alphaNow = marker->property("fill").value<QColor>().alphaF();
        EXPECT_EQ(alphaNow > 0.11, reduceMotion) << "alpha right after the change: " << alphaNow;
        const auto faded = [&] {
            return std::abs(marker->property("fill").value<QColor>().alphaF() - 0.12) <= 0.01;
        };
        EXPECT_TRUE(QTest::qWaitFor(faded, 3000))
            << "alpha: " << marker->property("fill").value<QColor>().alphaF();
    }
}

} // namespace
} // namespace tamrel::test
