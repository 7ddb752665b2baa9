/*
 * Checks which logo artwork belongs to a theme and scheme, that the images are bundled, and that
 * the controller hands the right one to the application icon. The controller gets two callbacks,
 * one that reads the desktop's scheme and one that receives each icon. The tests change the scheme
 * through the first and read the history from the second. An icon is expected at construction and
 * afterwards only when the artwork differs.
 */
#include "kit/Branding.h"

#include "kit/BrandArtwork.h"
#include "window/BrandingController.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace tamrel::test {
namespace {

struct ResolveCase {
    const char* name;
    const char* theme;
    bool dark;
    BrandArtwork expected;
};

class BrandArtworkResolveTest : public ::testing::TestWithParam<ResolveCase> {};

// Any theme in the dark scheme, and midnight in either, shares the one dark artwork; only minimal
// and lilac have a light one of their own. Unknown or empty text counts as minimal.
TEST_P(BrandArtworkResolveTest, ChoosesByThemeThenScheme) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(resolveBrandArtwork(QString::fromUtf8(c.theme), c.dark), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrandArtworkResolveTest,
    ::testing::Values(ResolveCase{"midnight_in_light", "midnight", false, BrandArtwork::dark},
                      ResolveCase{"midnight_in_dark", "midnight", true, BrandArtwork::dark},
                      ResolveCase{"minimal_in_light", "minimal", false, BrandArtwork::minimalLight},
                      ResolveCase{"minimal_in_dark", "minimal", true, BrandArtwork::dark},
                      ResolveCase{"lilac_in_light", "lilac", false, BrandArtwork::lilacLight},
                      ResolveCase{"lilac_in_dark", "lilac", true, BrandArtwork::dark},
                      ResolveCase{"unknown_is_minimal", "Midnight", false,
                                  BrandArtwork::minimalLight},
                      ResolveCase{"empty_is_minimal", "", false, BrandArtwork::minimalLight}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BrandArtworkTest, EveryArtworkIsBundledAndLoads) {
    for (BrandArtwork artwork : kAllBrandArtworks) {
        const QString path = brandArtworkPath(artwork);
        // Ties the file's name to the artwork's name, so renaming one without the other fails.
        EXPECT_TRUE(path.endsWith(brandArtworkName(artwork) + QStringLiteral(".png")))
            << path.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        const QImage image = brandArtworkImage(artwork);
        EXPECT_FALSE(image.isNull());
        // The artwork must be square.
        EXPECT_EQ(image.width(), image.height());
    }
    // The light artworks are drawings of their own, not the dark one again.
    EXPECT_NE(brandArtworkImage(BrandArtwork::minimalLight), brandArtworkImage(BrandArtwork::dark));
    // With the check above, this catches a file copied under a second name, which the existence
    // and loading checks would let through.
    EXPECT_NE(brandArtworkImage(BrandArtwork::lilacLight),
              brandArtworkImage(BrandArtwork::minimalLight));
    // A view needs a URL with the qrc scheme, where QFile above takes a resource path.
    EXPECT_EQ(Branding().markSource(QStringLiteral("lilac"), false),
              QUrl(QStringLiteral("qrc:/Tamrel/assets/branding/TamrelLogo-Lilac.png")));
}

// Records every icon handed to the sink.
struct IconLog {
    std::vector<BrandArtwork> applied;
    // The callback holds a pointer to this log, so the log must outlive the controller. The tests
    // declare it first, which destroys it last.
    BrandingController::IconSink sink() {
        return [this](BrandArtwork artwork, const QImage& image) {
            EXPECT_FALSE(image.isNull());
            applied.push_back(artwork);
        };
    }
};

struct Desktop {
    bool dark = false;
    // Reads the flag at each call instead of copying it, so a test can switch the desktop after
    // the controller is built. This object too must outlive the controller.
    BrandingController::SystemScheme scheme() {
        return [this] { return dark; };
    }
};

// The artwork read ahead of the icon at start is the one the icon then shows, for every theme,
// appearance and desktop scheme.
TEST(BrandingControllerTest, TheArtworkReadAheadIsTheOneTheIconShows) {
    // The last two entries are an unknown and an empty choice. With three appearances and two
    // desktops this makes 5 x 3 x 2 = 30 combinations.
    for (const char* theme : {"minimal", "lilac", "midnight", "Midnight", ""}) {
        for (const char* appearance : {"light", "dark", "system"}) {
            for (const bool systemDark : {false, true}) {
                // Adds the combination to any failure below, which would otherwise not say which
                // round of the loops it came from.
                SCOPED_TRACE(testing::Message() << theme << " " << appearance
                                                << (systemDark ? " on a dark desktop" : ""));
                IconLog log;
                Desktop desktop;
                desktop.dark = systemDark;
                const BrandingController branding(QString::fromLatin1(theme),
                                                  QString::fromLatin1(appearance), desktop.scheme(),
                                                  log.sink());
                // artworkFor() is static and gets the desktop's scheme as a plain flag, so it can
                // be asked before a controller exists. Both ways of deciding have to agree.
                EXPECT_EQ(branding.appliedArtwork(),
                          BrandingController::artworkFor(QString::fromLatin1(theme),
                                                         QString::fromLatin1(appearance),
                                                         systemDark));
            }
        }
    }
}

TEST(BrandingControllerTest, SetsTheIconOnceAtStartAndFollowsTheSystemOnlyWhenAsked) {
    IconLog log;
    Desktop desktop;
    BrandingController branding(QStringLiteral("minimal"), QStringLiteral("system"),
                                desktop.scheme(), log.sink());
    // The constructor itself sets the first icon; nothing has been called on the controller yet.
    EXPECT_EQ(log.applied, std::vector{BrandArtwork::minimalLight});
    EXPECT_FALSE(branding.isDark());

    branding.refreshAppearance();
    EXPECT_EQ(log.applied.size(), 1u) << "nothing changed, so the icon is not set again";

    desktop.dark = true;
    // Flipping the flag tells the controller nothing; it asks the desktop again when refreshed.
    branding.refreshAppearance();
    EXPECT_TRUE(branding.isDark());
    // The log keeps the whole history, so this also shows that the light icon was not set a second
    // time.
    EXPECT_EQ(log.applied, (std::vector{BrandArtwork::minimalLight, BrandArtwork::dark}));
}

TEST(BrandingControllerTest, MidnightIsDarkWhateverTheAppearance) {
    IconLog log;
    Desktop desktop;
    BrandingController branding(QStringLiteral("midnight"), QStringLiteral("light"),
                                desktop.scheme(), log.sink());
    EXPECT_TRUE(branding.isDark());
    // A single entry: the icon must not start out light and then be corrected.
    EXPECT_EQ(log.applied, std::vector{BrandArtwork::dark});
}

TEST(BrandingControllerTest, ThemeChangeInDarkKeepsTheArtworkAndSetsNoIcon) {
    IconLog log;
    Desktop desktop;
    BrandingController branding(QStringLiteral("minimal"), QStringLiteral("dark"), desktop.scheme(),
                                log.sink());
    int themeSignals = 0;
    QObject::connect(&branding, &BrandingController::themeChanged, [&] { ++themeSignals; });

    // Lilac and minimal share the dark artwork, so the theme signal fires while the icon stays as
    // it is.
    branding.setTheme(QStringLiteral("lilac"));
    branding.setAppearance(QStringLiteral("dark"));
    branding.refreshAppearance();
    EXPECT_EQ(branding.theme(), QStringLiteral("lilac"));
    EXPECT_EQ(themeSignals, 1);
    EXPECT_EQ(log.applied, std::vector{BrandArtwork::dark});

    branding.setAppearance(QStringLiteral("light"));
    branding.refreshAppearance();
    // Lilac's light artwork, not minimal's, shows that the theme set while dark was kept. The
    // first icon and this one are the only two set.
    EXPECT_EQ(log.applied, (std::vector{BrandArtwork::dark, BrandArtwork::lilacLight}));
}

TEST(BrandingControllerTest, UnknownThemeChoiceIsMinimalAndNotifiesOnlyOnChange) {
    IconLog log;
    Desktop desktop;
    BrandingController branding(QStringLiteral("Midnight"), QStringLiteral("light"),
                                desktop.scheme(), log.sink());
    EXPECT_EQ(branding.theme(), QStringLiteral("minimal"));
    int themeSignals = 0;
    QObject::connect(&branding, &BrandingController::themeChanged, [&] { ++themeSignals; });
    // "dark" is an appearance, not a theme, so the choice resolves to minimal, which is already in
    // force: no signal and no new icon.
    branding.setTheme(QStringLiteral("dark"));
    EXPECT_EQ(themeSignals, 0) << "an unknown choice is minimal again";
    EXPECT_EQ(log.applied, std::vector{BrandArtwork::minimalLight});
}

} // namespace
} // namespace tamrel::test
