/*
 * Checks that the palette turns the model's appearance and theme choice, together with the
 * desktop's scheme, into colours, and signals only when they change. Each test sets the appearance
 * before it builds the palette, so that the spy counts later changes alone. A fixed colour scheme
 * stands in for the desktop and is switched by hand.
 */
#include "kit/AppPalette.h"

#include "integration/SystemColorScheme.h"
#include "support/ModelHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

TEST(AppPaletteTest, FollowsTheAppearanceSettingAndTheThemeChoice) {
    ModelHarness models;
    AppModel& model = models.open();
    FixedColorScheme system(ColorScheme::light);
    model.setAppearance(QStringLiteral("light"));
    AppPalette palette(&model, &system);
    QSignalSpy changed(&palette, &AppPalette::changed);

    model.setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(palette.accent(), QColor("#86b7ff"));
    EXPECT_TRUE(palette.dark());
    model.setThemeChoice(QStringLiteral("lilac"));
    EXPECT_EQ(palette.accent(), QColor("#c3a7f0"));
    // The capital letter makes this an unknown choice, which falls back to minimal. That is a
    // change from lilac, so the count goes dark, lilac, minimal: 3.
    model.setThemeChoice(QStringLiteral("Lilac"));
    EXPECT_EQ(palette.theme(), QStringLiteral("minimal"));
    EXPECT_EQ(changed.count(), 3);
}

TEST(AppPaletteTest, FollowsTheDesktopOnlyWhereTheSettingLeavesItToTheSystem) {
    ModelHarness models;
    AppModel& model = models.open();
    FixedColorScheme system(ColorScheme::light);
    model.setAppearance(QStringLiteral("system"));
    AppPalette palette(&model, &system);
    QSignalSpy changed(&palette, &AppPalette::changed);

    system.setScheme(ColorScheme::dark);
    EXPECT_TRUE(palette.dark());
    EXPECT_EQ(palette.background(), QColor("#141820"));

    // From here the setting decides, so the two desktop switches below must neither darken the
    // palette nor emit a signal.
    model.setAppearance(QStringLiteral("light"));
    system.setScheme(ColorScheme::light);
    system.setScheme(ColorScheme::dark);
    EXPECT_FALSE(palette.dark());

    model.setThemeChoice(QStringLiteral("midnight"));
    system.setScheme(ColorScheme::light);
    // Midnight is dark although both the setting and the desktop now say light.
    EXPECT_TRUE(palette.dark());
    EXPECT_EQ(palette.accent(), QColor("#b9b2ff"));
    // dark, light (setting), midnight: nothing else was a change of colours.
    EXPECT_EQ(changed.count(), 3);
}

TEST(AppPaletteTest, PreviewsIgnoreTheWindowsScheme) {
    ModelHarness models;
    AppModel& model = models.open();
    FixedColorScheme system(ColorScheme::dark);
    model.setAppearance(QStringLiteral("dark"));
    AppPalette palette(&model, &system);
    // The window is dark here, yet the preview's surface must stay white.
    const QVariantMap minimal = palette.preview(QStringLiteral("minimal"));
    EXPECT_EQ(minimal.value(QStringLiteral("surface")).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(minimal.value(QStringLiteral("decorative")).toList().size(), 6);
}

} // namespace
} // namespace tamrel::test
