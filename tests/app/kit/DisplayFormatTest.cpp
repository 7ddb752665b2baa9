/*
 * Checks the texts shown to the user for sizes, numbers, dates and counts, in American English,
 * German and the C locales. Each call passes its locale, and the date calls a time zone, so
 * results do not depend on the machine's settings. The last test covers the wrapper for QML, whose
 * numbers are doubles and may not fit a 64-bit integer.
 */
#include "kit/DisplayFormat.h"

#include <gtest/gtest.h>
#include <limits>

namespace tamrel::test {
namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

struct ByteCase {
    const char* name;
    std::int64_t bytes;
    // The texts include the unit: the units stay the same in German, and only the decimal sign
    // differs.
    const char* english;
    const char* german;
};

class ByteCountTest : public ::testing::TestWithParam<ByteCase> {};

// Units step by 1000, and the decimals grow with the unit: none for KB, at most one for MB, two
// from GB up. The unit is settled after rounding: 999,999 bytes are 999.999 KB, which would round
// to 1000 KB and so reads 1 MB.
TEST_P(ByteCountTest, UsesDecimalUnitsAndTheLocalesDigits) {
    const ByteCase& c = GetParam();
    EXPECT_EQ(DisplayFormat::byteCount(c.bytes, english).toStdString(), c.english);
    EXPECT_EQ(DisplayFormat::byteCount(c.bytes, german).toStdString(), c.german);
}

// Halves round away from zero, so 1500 gives 2 KB and -1500 gives -2 KB. The most negative value
// has its own case because its magnitude does not fit in the same type, and plain negation would
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ByteCountTest,
    ::testing::Values(ByteCase{"zero_is_a_word", 0, "Zero KB", "Zero KB"},
                      ByteCase{"one_byte", 1, "1 byte", "1 byte"},
                      ByteCase{"below_a_kilobyte", 999, "999 bytes", "999 bytes"},
                      ByteCase{"one_kilobyte", 1000, "1 KB", "1 KB"},
                      ByteCase{"kilobytes_round_to_whole", 1500, "2 KB", "2 KB"},
                      ByteCase{"kilobytes_round_down", 1499, "1 KB", "1 KB"},
                      ByteCase{"rounding_up_reaches_the_next_unit", 999'999, "1 MB", "1 MB"},
                      ByteCase{"one_decimal_for_megabytes", 1'540'000, "1.5 MB", "1,5 MB"},
                      ByteCase{"trailing_zero_dropped", 2'000'000, "2 MB", "2 MB"},
                      ByteCase{"two_decimals_for_gigabytes", 2'345'000'000, "2.35 GB", "2,35 GB"},
                      ByteCase{"terabytes", 1'230'000'000'000, "1.23 TB", "1,23 TB"},
                      ByteCase{"largest_count", std::numeric_limits<std::int64_t>::max(), "9.22 EB",
                               "9,22 EB"},
                      ByteCase{"negative", -1500, "-2 KB", "-2 KB"},
                      ByteCase{"most_negative", std::numeric_limits<std::int64_t>::min(),
                               "-9.22 EB", "-9,22 EB"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DisplayFormatTest, GroupsIntegersInTheLocaleAndInTheCLocale) {
    EXPECT_EQ(DisplayFormat::integer(1'234'567, english), QStringLiteral("1,234,567"));
    EXPECT_EQ(DisplayFormat::integer(1'234'567, german), QStringLiteral("1.234.567"));
    // Qt's C locale leaves out group separators by default, so the formatter has to put the commas
    // in itself.
    EXPECT_EQ(DisplayFormat::integer(1'234'567, QLocale::c()), QStringLiteral("1,234,567"));
    EXPECT_EQ(DisplayFormat::integer(0, english), QStringLiteral("0"));
    EXPECT_EQ(DisplayFormat::integer(-4200, english), QStringLiteral("-4,200"));
}

TEST(DisplayFormatTest, FormatsDatesWithAbbreviatedDateAndShortTimeInTheGivenZone) {
    const double seconds = 1'781'442'240; // 2026-06-14 13:04 UTC
    const QString text = DisplayFormat::dateTime(seconds, english, "UTC");
    EXPECT_TRUE(text.contains(QStringLiteral("Jun 14, 2026"))) << text.toStdString();
    // Only parts are compared here, which leaves the joining text and the space before PM open;
    // the table of locales further down compares whole strings.
    EXPECT_TRUE(text.contains(QStringLiteral("1:04"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(":00 "))) << "no seconds: " << text.toStdString();

    // Berlin is on summer time in June, two hours ahead of UTC, so 13:04 becomes 15:04.
    const QString berlin = DisplayFormat::dateTime(seconds, german, "Europe/Berlin");
    EXPECT_TRUE(berlin.contains(QStringLiteral("14.06.2026"))) << berlin.toStdString();
    EXPECT_TRUE(berlin.contains(QStringLiteral("15:04"))) << berlin.toStdString();
}

// 2026-12-15 16:34:49 UTC: no seconds shown, the abbreviated month, the short time.
constexpr double kDecemberAfternoon = 1'797'352'489;

struct LocaleDateCase {
    const char* name;
    QLocale locale;
    const char* dateTime;
    const char* date;
    const char* time;
};

class LocaleDateTest : public ::testing::TestWithParam<LocaleDateCase> {};

// The three functions get the same instant, and in each case of the table the full text is the
// date, a comma with a space, and the time.
TEST_P(LocaleDateTest, AbbreviatedDateWithAndWithoutTheShortTime) {
    const LocaleDateCase& c = GetParam();
    EXPECT_EQ(DisplayFormat::dateTime(kDecemberAfternoon, c.locale, "UTC").toStdString(),
              c.dateTime);
    EXPECT_EQ(DisplayFormat::abbreviatedDate(kDecemberAfternoon, c.locale, "UTC").toStdString(),
              c.date);
    EXPECT_EQ(DisplayFormat::shortTime(kDecemberAfternoon, c.locale, "UTC").toStdString(), c.time);
}

// The character before PM is a narrow no-break space, so an ordinary space there fails the
// comparison. Both C locales must give the American texts, not Qt's own C formats.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleDateTest,
    ::testing::Values(LocaleDateCase{"american", english, "Dec 15, 2026, 4:34\u202fPM",
                                     "Dec 15, 2026", "4:34\u202fPM"},
                      LocaleDateCase{"c_utf8", QLocale(QStringLiteral("C.UTF-8")),
                                     "Dec 15, 2026, 4:34\u202fPM", "Dec 15, 2026", "4:34\u202fPM"},
                      LocaleDateCase{"c", QLocale::c(), "Dec 15, 2026, 4:34\u202fPM",
                                     "Dec 15, 2026", "4:34\u202fPM"},
                      LocaleDateCase{"german", german, "15.12.2026, 16:34", "15.12.2026", "16:34"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct CountCase {
    std::int64_t count;
    const char* english;
    const char* german;
};

TEST(DisplayFormatTest, ACountOfOneTakesTheSingularNoun) {
    // Only exactly 1 takes the singular: 0 and -1 are plural. The count of 1001 shows that the
    // number is grouped in the locale's way before the noun is added.
    for (const CountCase& c :
         {CountCase{0, "0 files", "0 files"}, CountCase{1, "1 file", "1 file"},
          CountCase{2, "2 files", "2 files"}, CountCase{-1, "-1 files", "-1 files"},
          CountCase{1001, "1,001 files", "1.001 files"}}) {
        EXPECT_EQ(DisplayFormat::countOf(c.count, QStringLiteral("file"), QStringLiteral("files"),
                                         english)
                      .toStdString(),
                  c.english);
        // The C.UTF-8 locale is held to the English text, comma included.
        EXPECT_EQ(DisplayFormat::countOf(c.count, QStringLiteral("file"), QStringLiteral("files"),
                                         QLocale(QStringLiteral("C.UTF-8")))
                      .toStdString(),
                  c.english);
        EXPECT_EQ(
            DisplayFormat::countOf(c.count, QStringLiteral("file"), QStringLiteral("files"), german)
                .toStdString(),
            c.german);
    }
}

TEST(DisplayFormatTest, QmlFunctionsClampNumbersTheyCannotHold) {
    DisplayFormat format;
    EXPECT_EQ(format.bytes(0), QStringLiteral("Zero KB"));
    // Converting a double this large straight to an integer is undefined in C++, so it has to be
    // limited first. The exact text is left open; it just may not be empty.
    EXPECT_FALSE(format.bytes(1e300).isEmpty());
    // NaN compares false with every limit, so it needs handling of its own; it counts as zero.
    EXPECT_EQ(format.bytes(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("Zero KB"));
}

} // namespace
} // namespace tamrel::test
