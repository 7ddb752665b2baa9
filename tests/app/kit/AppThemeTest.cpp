/*
 * Checks the plain functions behind theming: reading a theme from its stored text, deciding
 * between light and dark, and looking up the colours for the result. Tables of cases cover the two
 * decisions, and single tests compare chosen colours and the previews. The functions are called
 * with values alone, so no model or window is needed.
 */
#include "kit/AppTheme.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

struct ChoiceCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    QString choice;
    AppTheme expected;
};

class ThemeInForceTest : public ::testing::TestWithParam<ChoiceCase> {};

// The match is exact: another case, a leading space or an empty text all give minimal, never an
// error.
TEST_P(ThemeInForceTest, NamesOnlyTheThreeExactRawValues) {
    EXPECT_EQ(themeInForce(GetParam().choice), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Choices, ThemeInForceTest,
                         ::testing::Values(ChoiceCase{"minimal", "minimal", AppTheme::minimal},
                                           ChoiceCase{"lilac", "lilac", AppTheme::lilac},
                                           ChoiceCase{"midnight", "midnight", AppTheme::midnight},
                                           ChoiceCase{"empty", "", AppTheme::minimal},
                                           ChoiceCase{"capitalised", "Midnight", AppTheme::minimal},
                                           ChoiceCase{"padded", " lilac", AppTheme::minimal},
                                           ChoiceCase{"appearanceWord", "dark", AppTheme::minimal}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AppThemeTest, RawValuesRoundTripAndUnknownTextGivesNoTheme) {
    // Goes through the whole list, so a theme added to `kAllThemes` without a matching raw value
    // fails here.
    for (AppTheme theme : kAllThemes)
        EXPECT_EQ(themeFromRawValue(themeRawValue(theme)), theme);
    // Unlike themeInForce(), which falls back to minimal, this lookup reports unknown text as no
    // value, so a caller can tell the two apart.
    EXPECT_EQ(themeFromRawValue(QStringLiteral("Lilac")), std::nullopt);
}

struct SchemeCase {
    const char* name;
    AppTheme theme;
    QString appearance;
    ColorScheme system;
    ColorScheme expected;
};

class ResolvedColorSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

// The order of precedence is midnight first, then an exact "light" or "dark" setting, then the
// desktop. For instance, lilac with "dark" on a light desktop is dark, while minimal with "Dark"
// on the same desktop is light, because the capital letter makes the setting unknown.
TEST_P(ResolvedColorSchemeTest, FollowsThemeThenSettingThenSystem) {
    const SchemeCase& c = GetParam();
    EXPECT_EQ(resolvedColorScheme(c.theme, c.appearance, c.system), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ResolvedColorSchemeTest,
    ::testing::Values(SchemeCase{"midnightIgnoresLight", AppTheme::midnight, "light",
                                 ColorScheme::light, ColorScheme::dark},
                      SchemeCase{"midnightIgnoresLightSystem", AppTheme::midnight, "system",
                                 ColorScheme::light, ColorScheme::dark},
                      SchemeCase{"lightBeatsDarkSystem", AppTheme::minimal, "light",
                                 ColorScheme::dark, ColorScheme::light},
                      SchemeCase{"darkBeatsLightSystem", AppTheme::lilac, "dark",
                                 ColorScheme::light, ColorScheme::dark},
                      SchemeCase{"systemFollowsDark", AppTheme::lilac, "system", ColorScheme::dark,
                                 ColorScheme::dark},
                      SchemeCase{"emptyFollowsLight", AppTheme::minimal, "", ColorScheme::light,
                                 ColorScheme::light},
                      SchemeCase{"capitalisedFollowsSystem", AppTheme::minimal, "Dark",
                                 ColorScheme::light, ColorScheme::light}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AppThemeTest, AdaptiveRolesPickTheSchemesValueAndMidnightIsFixed) {
    EXPECT_EQ(themeRoles(AppTheme::minimal, ColorScheme::light).accent, QColor("#0861f2"));
    EXPECT_EQ(themeRoles(AppTheme::minimal, ColorScheme::dark).accent, QColor("#86b7ff"));
    EXPECT_EQ(themeRoles(AppTheme::lilac, ColorScheme::dark).background, QColor("#191722"));
    // Compares the whole set of roles, so a midnight colour that differs by scheme fails even if
    // it is not named here.
    EXPECT_EQ(themeRoles(AppTheme::midnight, ColorScheme::light),
              themeRoles(AppTheme::midnight, ColorScheme::dark));
    EXPECT_EQ(themeRoles(AppTheme::midnight, ColorScheme::light).accent, QColor("#b9b2ff"));
}

TEST(AppThemeTest, PreviewsKeepTheirLightColoursAndShareTheDecorativeList) {
    for (AppTheme theme : kAllThemes) {
        const PreviewPalette preview = previewPalette(theme);
        EXPECT_EQ(preview.decorative, decorativeColors(theme));
        // The light scheme is asked for by name: a preview shows the theme's light accent whatever
        // the window uses. Midnight passes too, as its roles are the same in both schemes.
        EXPECT_EQ(preview.accent, themeRoles(theme, ColorScheme::light).accent);
    }
    EXPECT_EQ(previewPalette(AppTheme::lilac).surface, QColor(Qt::white));
    EXPECT_EQ(previewPalette(AppTheme::midnight).background, QColor("#11151e"));
    // The position counts, not just the presence: index 3 is the fourth colour of the list.
    EXPECT_EQ(decorativeColors(AppTheme::lilac)[3], QColor("#87b7aa"));
}

} // namespace
} // namespace tamrel
