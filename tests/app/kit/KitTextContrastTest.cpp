// Every colour the kit writes text in reads at 4.5:1 on every ground it is written on, in each
// theme and scheme: the window, cards, the sidebar, the sidebar's selected row and the colour's
// own tint (an error on its red box); secondary text also on the accent tints of a selection and
// of the key hint over the workspace's glow.

#include "support/ModelHarness.h"
#include "view_support/Contrast.h"
#include "view_support/ViewHost.h"

#include <QColor>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <string>

namespace tamrel::test {
namespace {

struct TextContrastVariant {
    const char* theme;
    const char* appearance;
};

// `over` painted with `top`, whose alpha says how much of it covers `over`.
QColor paintedOver(const QColor& top, const QColor& over) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + over.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + over.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + over.blueF() * (1 - a)));
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

class KitTextContrastTest : public testing::TestWithParam<TextContrastVariant> {};

TEST_P(KitTextContrastTest, EveryTextColourReadsOnEveryGround) {
    ModelHarness models;
    models.open();
    models.model->settings()->setThemeChoice(QString::fromLatin1(GetParam().theme));
    models.model->settings()->setAppearance(QString::fromLatin1(GetParam().appearance));
    models.settle();
    ViewHost host(models.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 100; height: 100
    readonly property color textColor: AppPalette.text
    readonly property color secondaryColor: AppPalette.secondaryText
    readonly property color tertiaryColor: Kit.tertiary
    readonly property color redColor: Kit.red
    readonly property color orangeColor: Kit.orange
    readonly property color warningColor: Kit.warning
    readonly property color backgroundColor: AppPalette.background
    readonly property color surfaceColor: AppPalette.surface
    readonly property color sidebarColor: AppPalette.sidebar
    readonly property color accentColor: AppPalette.accent
    readonly property color textOnAccentColor: AppPalette.onAccent
    readonly property bool dark: AppPalette.dark
}
)");
    ASSERT_NE(window, nullptr);
    const auto color = [&](const char* name) { return window->property(name).value<QColor>(); };
    const std::string variant = std::string(GetParam().theme) + " " + GetParam().appearance;

    const QColor accent = color("accentColor");
    const bool dark = window->property("dark").toBool();
    const QColor sidebar = color("sidebarColor");
    const std::vector<std::pair<const char*, QColor>> grounds = {
        {"window", color("backgroundColor")},
        {"card", color("surfaceColor")},
        {"sidebar", sidebar},
        {"selected sidebar row", paintedOver(withAlpha(accent, 0.12), sidebar)},
    };
    for (const char* role : {"textColor", "secondaryColor", "tertiaryColor", "redColor",
                             "orangeColor", "warningColor"}) {
        const QColor text = color(role);
        std::vector<std::pair<std::string, QColor>> under;
        for (const auto& [name, ground] : grounds)
            under.emplace_back(name, ground);
        // Coloured notices sit in a box tinted with their own colour.
        for (const double tint : {0.06, 0.12})
            under.emplace_back("its own tint on a card",
                               paintedOver(withAlpha(text, tint), color("surfaceColor")));
        for (const auto& [name, ground] : under) {
            const QColor shown = paintedOver(text, ground);
            EXPECT_GE(contrast(shown, ground), 4.5)
                << variant << ": " << role << " " << shown.name().toStdString() << " on " << name
                << " " << ground.name().toStdString();
        }
    }
    // Secondary text also sits on accent tints over the workspace's accent glow: a selected
    // tile's size, and the key hint's chip in the header's glass.
    const QColor glow =
        paintedOver(withAlpha(accent, dark ? 0.13 : 0.075), color("backgroundColor"));
    const QColor glass = paintedOver(
        withAlpha(paintedOver(withAlpha(color("surfaceColor"), 0.65), color("backgroundColor")),
                  0.6),
        glow);
    const QColor quaternary = withAlpha(color("textColor"), dark ? 0.2 : 0.16);
    const std::vector<std::pair<const char*, QColor>> tinted = {
        {"selected tile", paintedOver(withAlpha(accent, 0.13), glow)},
        {"key hint chip", paintedOver(withAlpha(quaternary, quaternary.alphaF() * 0.6), glass)},
    };
    for (const auto& [name, ground] : tinted)
        EXPECT_GE(contrast(color("secondaryColor"), ground), 4.5)
            << variant << ": secondary text " << color("secondaryColor").name().toStdString()
            << " on a " << name << " " << ground.name().toStdString();
    EXPECT_GE(contrast(color("textOnAccentColor"), accent), 4.5)
        << variant << ": text " << color("textOnAccentColor").name().toStdString()
        << " on the accent " << accent.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Themes, KitTextContrastTest,
    testing::Values(TextContrastVariant{"minimal", "light"}, TextContrastVariant{"minimal", "dark"},
                    TextContrastVariant{"lilac", "light"}, TextContrastVariant{"lilac", "dark"},
                    TextContrastVariant{"midnight", "light"},
                    TextContrastVariant{"midnight", "dark"}),
    [](const auto& test) { return std::string(test.param.theme) + "_" + test.param.appearance; });

} // namespace
} // namespace tamrel::test
