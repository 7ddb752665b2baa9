/*
 * Checks how the filter editor's fields turn into a search query and back again. One part covers
 * the size number alone: which texts are accepted, how they round to whole bytes and how bytes are
 * written as megabytes. The rest builds queries from fields, fills fields from queries, and sends
 * fields through both steps to see that they return unchanged. Wherever a query is parsed, `now`
 * is a fixed local noon, so dates that depend on the current day give the same answer on every
 * run.
 */
#include "screens/library/FilterEditorFields.h"

#include "index/QueryParser.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using namespace filtereditor;

struct FilterSizeCase {
    const char* typed;
    const char* unit;
    std::optional<std::string> number; // none: invalid or empty
};

class FilterSizeTest : public ::testing::TestWithParam<FilterSizeCase> {};

// Units are decimal. 1.2345 KB is 1234.5 bytes, which goes up to 1235 and reads 1.235; 1e-7 MB is
// a tenth of a byte and becomes one byte, 0.000001 MB. 2.007 KB is exactly 2007 bytes and must not
// be pushed to 2008 by floating-point error.
TEST_P(FilterSizeTest, RoundsTheTypedDigitsUpToAWholeByte) {
    const FilterSizeCase& example = GetParam();
    EXPECT_EQ(roundedSize(example.typed, example.unit), example.number)
        << example.typed << " " << example.unit;
}

// The upper limit applies to the typed number whatever its unit: 1000000 GB passes while 1000001
// MB does not. 9.9999 KB is 9999.9 bytes, rounds to 10000 and is written as 10, without trailing
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FilterSizeTest,
    ::testing::Values(
        FilterSizeCase{"2.007", "KB", "2.007"}, FilterSizeCase{"1.2345", "KB", "1.235"},
        FilterSizeCase{"1e-7", "MB", "0.000001"}, FilterSizeCase{"1e3", "MB", "1000"},
        FilterSizeCase{"1.5", "MB", "1.5"}, FilterSizeCase{"5", "GB", "5"},
        FilterSizeCase{"0.0000000001", "GB", "0.000000001"}, FilterSizeCase{".5", "KB", "0.5"},
        FilterSizeCase{"5.", "KB", "5"}, FilterSizeCase{"+2", "MB", "2"},
        FilterSizeCase{"0", "MB", "0"}, FilterSizeCase{"9.9999", "KB", "10"},
        FilterSizeCase{"1000000", "GB", "1000000"}, FilterSizeCase{"", "MB", std::nullopt},
        FilterSizeCase{"-1", "MB", std::nullopt}, FilterSizeCase{"1000001", "MB", std::nullopt}));

TEST(FilterEditorFieldsTest, SizeValidity) {
    // Empty text is valid here although roundedSize gives no number for it: a blank field is not
    // an error.
    for (const char* valid : {"", "5", "1.5", "1e3", "0", "1000000", "+7", "1E-7"})
        EXPECT_TRUE(isValidSize(valid)) << valid;
    // Spaces are not trimmed, a comma is no decimal point, and 1e400 is refused because it exceeds
    // the range of a double.
    for (const char* invalid :
         {" 5", "5 ", "5,5", "abc", "-1", "1000000.5", "inf", "nan", "1e400", "0x10", "+-1", "+"})
        EXPECT_FALSE(isValidSize(invalid)) << invalid;
}

TEST(FilterEditorFieldsTest, MegabytesReadBackAsTheSameNumber) {
    // Whole numbers keep their ".0" and very small ones switch to an exponent: 100 bytes read
    // 0.0001, one byte reads 1e-06.
    EXPECT_EQ(megabytesText(5'000'000), "5.0");
    EXPECT_EQ(megabytesText(1'500'000), "1.5");
    EXPECT_EQ(megabytesText(1), "1e-06");
    EXPECT_EQ(megabytesText(5'000'000'000), "5000.0");
    EXPECT_EQ(megabytesText(100), "0.0001");
}

TEST(FilterEditorFieldsTest, BuildsTheQueryInItsFixedOrder) {
    FilterEditorFields fields;
    EXPECT_EQ(fields.query(), "");
    fields.text = "invoice march";
    fields.kind = "pdf";
    fields.minimum = "2";
    // The spaces around the name are dropped in the query.
    fields.source = " gmail ";
    fields.useAfter = true;
    fields.after = QDate(2025, 1, 31);
    // Set while useBefore is still off, so the first query must leave this day out.
    fields.before = QDate(2025, 2, 1);
    EXPECT_EQ(fields.query(), "invoice march type:pdf at least 2 MB source:gmail after 2025-01-31");
    // This kind is written as a bare word, not with the "type:" prefix that pdf gets.
    fields.kind = "screenshots";
    // Not a valid size, so the whole size term disappears from the query.
    fields.minimum = "abc";
    // A blank but non-empty source still writes "source:" with nothing after it.
    fields.source = " ";
    fields.useAfter = false;
    fields.useBefore = true;
    EXPECT_EQ(fields.query(), "invoice march screenshots source: before 2025-02-01");
}

TEST(FilterEditorFieldsTest, ClearFiltersKeepsWordsUnitAndDates) {
    FilterEditorFields fields;
    fields.text = "tax";
    fields.kind = "pdf";
    fields.minimum = "3";
    fields.sizeUnit = "GB";
    fields.source = "slack";
    // Both switches go on so that clearing has something to turn off; the days behind them must
    // survive.
    fields.useAfter = fields.useBefore = true;
    fields.after = QDate(2024, 1, 1);
    fields.clearFilters();
    FilterEditorFields expected;
    expected.text = "tax";
    expected.sizeUnit = "GB";
    expected.after = QDate(2024, 1, 1);
    // Copied because this test never sets it; only a change made by hand would be of interest, and
    // `after` covers that.
    expected.before = fields.before;
    EXPECT_EQ(fields, expected);
}

Date localNoon(int year, int month, int day) {
    // Built in local time, as no time zone is given. Noon stays well clear of midnight, where the
    // calendar day would change.
    return static_cast<Date>(QDateTime(QDate(year, month, day), QTime(12, 0)).toSecsSinceEpoch());
}

TEST(FilterEditorFieldsTest, FillsTheFieldsFromTheQuery) {
    const Date now = localNoon(2025, 3, 10);
    const auto fields =
        FilterEditorFields::fromQuery("report at least 5 GB type:pdf after 2025-01-31", now);
    EXPECT_EQ(fields.text, "report");
    EXPECT_EQ(fields.kind, "pdf");
    // Sizes come back in megabytes whatever unit the query used: 5 GB becomes 5000.0 MB.
    EXPECT_EQ(fields.minimum, "5000.0");
    EXPECT_EQ(fields.sizeUnit, "MB");
    EXPECT_TRUE(fields.useAfter);
    EXPECT_EQ(fields.after, QDate(2025, 1, 31));
    EXPECT_FALSE(fields.useBefore);
    // The query names no end day, so the field falls back to the day of `now`.
    EXPECT_EQ(fields.before, QDate(2025, 3, 10));
    // The terms return in the fixed order, not as typed, and 5000.0 is written as 5000.
    EXPECT_EQ(fields.query(), "report type:pdf at least 5000 MB after 2025-01-31");
    EXPECT_EQ(FilterEditorFields::fromQuery("screenshots", now).kind, "screenshots");
}

TEST(FilterEditorFieldsTest, ARelativeDateKeepsTodaysFilesWhenAppliedUnchanged) {
    const Date now = localNoon(2025, 3, 10);
    const auto fields = FilterEditorFields::fromQuery("past week", now);
    ASSERT_TRUE(fields.useBefore);
    // The parser ends "past week" now, inside today: the exclusive end day is tomorrow.
    EXPECT_EQ(fields.before, QDate(2025, 3, 11));
    // Parses the rebuilt query at the same `now`. With 10 March as the end day the limit would
    // fall before noon, and files changed today would drop out.
    const SearchQuery applied = QueryParser::parse(fields.query(), now);
    ASSERT_TRUE(applied.modifiedBefore);
    EXPECT_GT(*applied.modifiedBefore, now);
    // An explicit day stays that day.
    EXPECT_EQ(FilterEditorFields::fromQuery("before 2025-02-01", now).before, QDate(2025, 2, 1));
}

struct RoundTripCase {
    const char* name;
    FilterEditorFields fields;
};

class FilterRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FilterRoundTripTest, ParsingTheBuiltQueryGivesTheSameFields) {
    const Date now = localNoon(2025, 6, 15);
    const FilterEditorFields& fields = GetParam().fields;
    // fromQuery picks its own days for dates the query lacks, so those are copied over before the
    // comparison.
    FilterEditorFields readBack = FilterEditorFields::fromQuery(fields.query(), now);
    // Dates that are switched off are not part of the query.
    if (!fields.useAfter)
        readBack.after = fields.after;
    if (!fields.useBefore)
        readBack.before = fields.before;
    EXPECT_EQ(readBack, fields) << fields.query();
}

FilterEditorFields makeFields(std::string text, std::string kind, std::string minimum,
                              std::string source, std::optional<QDate> after,
                              std::optional<QDate> before) {
    // sizeUnit keeps its default, MB, which is also the unit fromQuery returns. A date left out
    // switches its filter off and gets a filler day.
    FilterEditorFields fields;
    fields.text = std::move(text);
    fields.kind = std::move(kind);
    fields.minimum = std::move(minimum);
    fields.source = std::move(source);
    fields.useAfter = after.has_value();
    fields.useBefore = before.has_value();
    fields.after = after.value_or(QDate(2025, 6, 15));
    fields.before = before.value_or(QDate(2025, 6, 15));
    return fields;
}

// Fields are compared as text, so a minimum must be spelled as megabytesText writes it: "1500.0"
// returns unchanged, "1500" would not.
INSTANTIATE_TEST_SUITE_P(
    RoundTrips, FilterRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Empty", makeFields("", "", "", "", {}, {})},
        RoundTripCase{"WordsOnly", makeFields("quarterly report", "", "", "", {}, {})},
        RoundTripCase{"Everything", makeFields("invoice", "pdf", "2.5", "example.org",
                                               QDate(2025, 1, 31), QDate(2025, 3, 1))},
        RoundTripCase{"Screenshots", makeFields("", "screenshots", "", "", {}, {})},
        RoundTripCase{"KindAndSize", makeFields("", "video", "1500.0", "", {}, {})},
        RoundTripCase{"WebSource",
                      makeFields("notes", "", "", "example.org", {}, QDate(2024, 12, 31))}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
