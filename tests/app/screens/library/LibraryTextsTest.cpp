/*
 * Pins the wording of the library screen: its title, counts, footers, menu labels and hints, and
 * whether a search text may be saved. Titles run as a parameterised suite because several inputs
 * compete for one line of text. The functions that format numbers are handed a locale, so the
 * expected strings do not depend on the machine running the tests.
 */
#include "screens/library/LibraryTexts.h"

#include "support/DefaultLocale.h"

#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using namespace librarytexts;

// One combination of the three inputs that compete for the title. The name becomes the test's
// name, so it has to be unique in the suite.
struct TitleCase {
    const char* name;
    bool searching;
    const char* preset;
    std::optional<FileKind> kind;
    const char* expected;
};

class LibraryTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LibraryTitleTest, NamesWhatIsShown) {
    const TitleCase& example = GetParam();
    EXPECT_EQ(title(example.searching, QString::fromUtf8(example.preset), example.kind),
              QString::fromUtf8(example.expected));
}

// Searching beats the preset, and a known preset beats the kind: "recent" with images is still
// "Recently modified". A folder preset shows the last part of its path. With "all", an empty or an
// unknown preset the kind decides, and without a kind the title is "All files".
INSTANTIATE_TEST_SUITE_P(
    Titles, LibraryTitleTest,
    ::testing::Values(TitleCase{"SearchWins", true, "large", FileKind::image, "Search results"},
                      TitleCase{"Recent", false, "recent", FileKind::image, "Recently modified"},
                      TitleCase{"Large", false, "large", std::nullopt, "Large files"},
                      TitleCase{"Screenshots", false, "screenshots", std::nullopt, "Screenshots"},
                      TitleCase{"FolderWhateverTheKind", false, "folder:/Users/me/Documents/Taxes",
                                FileKind::pdf, "Taxes"},
                      TitleCase{"PresetsAreCaseSensitive", false, "Large", std::nullopt,
                                "All files"},
                      TitleCase{"AllFiles", false, "all", std::nullopt, "All files"},
                      TitleCase{"Audio", false, "all", FileKind::audio, "Music"},
                      TitleCase{"Apps", false, "all", FileKind::application, "Apps"},
                      TitleCase{"Pdf", false, "all", FileKind::pdf, "Pdf"},
                      TitleCase{"Code", false, "", FileKind::code, "Code"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LibraryTextsTest, CountsMatchesAndItems) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(totalItems(1000, true, true, english), u"1,000+ matches");
    EXPECT_EQ(totalItems(1, true, false, english), u"1 match");
    // More items are to come here too, but the plus sign belongs to searches.
    EXPECT_EQ(totalItems(250, false, true, english), u"250 items");
    // While searching the size is left out. The same call without a search appends it after a dot,
    // even when it is "Zero KB".
    EXPECT_EQ(countSummary(QStringLiteral("1,000+ matches"), true, true, QStringLiteral("2 GB")),
              u"1,000+ matches");
    EXPECT_EQ(countSummary(QStringLiteral("3 items"), false, true, QStringLiteral("Zero KB")),
              u"3 items · Zero KB");
    EXPECT_EQ(showing(200, 250, QStringLiteral("250 items"), english), u"Showing 200 of 250 items");
    // The shown number is capped by the total, so a page of 200 over nothing reads "0 of 0".
    EXPECT_EQ(showing(200, 0, QStringLiteral("0 items"), english), u"Showing 0 of 0 items");
    EXPECT_EQ(folderFooter(200, 200, false, english), u"Showing 200 of 200");
    EXPECT_EQ(folderFooter(200, 1500, true, english), u"Showing 200 of 1,500 loaded");
}

TEST(LibraryTextsTest, ACountOfOneIsSingularInEveryLocale) {
    struct Case {
        qsizetype count;
        bool searching;
        bool hasMore;
        const char* expected;
    };
    // Both locales must give identical text, including the comma in "2,048". One match with more
    // to come is plural, "1+ matches", because the real number is above one.
    for (const QLocale& locale : {americanEnglish(), cUtf8()})
        for (const Case& c : {Case{1, false, false, "1 item"}, Case{0, false, false, "0 items"},
                              Case{2, false, true, "2 items"}, Case{1, true, false, "1 match"},
                              Case{0, true, false, "0 matches"}, Case{1, true, true, "1+ matches"},
                              Case{2048, true, false, "2,048 matches"}})
            EXPECT_EQ(totalItems(c.count, c.searching, c.hasMore, locale).toStdString(), c.expected)
                << locale.name().toStdString() << " " << c.count;
}

TEST(LibraryTextsTest, KindMenuUsesTheRawValue) {
    // The menu says "Audio" where the title of the same kind says "Music".
    EXPECT_EQ(kindMenuLabel(FileKind::audio), u"Audio");
    EXPECT_EQ(kindMenuLabel(std::nullopt), u"All kinds");
}

TEST(LibraryTextsTest, HintAndSaveName) {
    // A given text wins over the selecting flag, which decides between the two standing hints when
    // there is none.
    EXPECT_EQ(hint(QStringLiteral("Copied text"), true), u"Copied text");
    EXPECT_EQ(hint(std::nullopt, true), u"Click each file you want to select");
    EXPECT_EQ(hint(std::nullopt, false), u"Use Select files to pick more than one");
    // Spaces and tabs alone count as blank, just like a null string.
    EXPECT_FALSE(canSaveSearch(QStringLiteral(" \t ")));
    EXPECT_FALSE(canSaveSearch(QString()));
    EXPECT_TRUE(canSaveSearch(QStringLiteral("\n"))); // line breaks are not trimmed
    EXPECT_TRUE(canSaveSearch(QStringLiteral("  taxes ")));
}

} // namespace
} // namespace tamrel::test
