/*
 * Checks how a typed phrase becomes a SearchQuery. Recognised parts turn into a kind, a size, date
 * bounds or a source, and the words left over become the text; chips describe both for display.
 * The tests are mostly tables of phrases run through parse, which supplies a fixed instant and
 * calendar so that relative dates have exact answers. Expected dates are written in UTC, though
 * days, weeks and months begin at local midnight.
 */
#include "index/QueryParser.h"

#include <gtest/gtest.h>

using namespace tamrel;

namespace {

Date at(const char* iso) {
    // A mistyped date is reported and replaced by 0, so the optional is never read while empty.
    auto date = parseIso8601(iso);
    EXPECT_TRUE(date.has_value()) << iso;
    return date.value_or(0);
}

// Wednesday 15 May 2024, 14:00 in Berlin; weeks start on Monday.
const QueryCalendar kBerlin{.timeZone = "Europe/Berlin", .locale = "de_DE", .firstWeekday = 2};
const Date kNow = at("2024-05-15T12:00:00Z");

// The defaults fix the clock and calendar; tests of other zones or week starts pass their own.
SearchQuery parse(const std::string& phrase, Date now = kNow, const QueryCalendar& c = kBerlin) {
    return QueryParser::parse(phrase, now, c);
}

using Chips = std::vector<std::string>;

} // namespace

TEST(QueryParser, textKindAndStopWords) {
    // Filler words such as "show", "me", "about" and "files" go only once a filter is recognised:
    // "find my files" stays whole, while "show me pdfs about taxes" leaves "taxes". Lower case
    // matters there, as "Show" remains. One kind is taken per phrase and further kind words stay
    // in the text, so "pdf pdf" leaves "pdf". Kind words must stand whole, so "pdfx" is text.
    struct Case {
        std::string phrase;
        std::string text;
        std::optional<FileKind> kind;
        Chips chips;
        bool screenshots = false;
    } cases[] = {
        {"", "", std::nullopt, {}},
        {"find my files", "find my files", std::nullopt, {"Text: find my files"}},
        {"show me pdfs about taxes", "taxes", FileKind::pdf, {"Type: Pdf", "Text: taxes"}},
        {"Show me pdfs", "Show", FileKind::pdf, {"Type: Pdf", "Text: Show"}},
        {"images and pdfs", "images", FileKind::pdf, {"Type: Pdf", "Text: images"}},
        {"pdf pdf", "pdf", FileKind::pdf, {"Type: Pdf", "Text: pdf"}},
        {"screenshots of apps", "of apps", FileKind::image, {"Screenshots", "Text: of apps"}, true},
        {"Screen Shot", "", FileKind::image, {"Screenshots"}, true},
        {"screen  shots", "screen shots", std::nullopt, {"Text: screen shots"}},
        {"type: pdf", "type:", FileKind::pdf, {"Type: Pdf", "Text: type:"}},
        {"type:other", "type:other", std::nullopt, {"Text: type:other"}},
        {"TYPE:Music files", "", FileKind::audio, {"Type: Audio"}},
        {"my repositories", "my", FileKind::code, {"Type: Code", "Text: my"}},
        {"old zips folder", "old folder", FileKind::archive, {"Type: Archive", "Text: old folder"}},
        {"pdfs, taxes", ", taxes", FileKind::pdf, {"Type: Pdf", "Text: , taxes"}},
        {"\tpdf\n  notes \r\n", "notes", FileKind::pdf, {"Type: Pdf", "Text: notes"}},
        {"pdfx", "pdfx", std::nullopt, {"Text: pdfx"}},
    };
    // The phrase is printed with each failed check, since the rows share these lines.
    for (const auto& c : cases) {
        auto query = parse(c.phrase);
        EXPECT_EQ(query.text, c.text) << c.phrase;
        EXPECT_EQ(query.kind, c.kind) << c.phrase;
        EXPECT_EQ(query.chips, c.chips) << c.phrase;
        EXPECT_EQ(query.screenshotsOnly, c.screenshots) << c.phrase;
    }
}

TEST(QueryParser, sizes) {
    // Decimal units count in thousands and binary ones in 1024s: 1.5 GiB is 1.5 * 1024^3 =
    // 1610612736. Fractions of a byte are cut off, not rounded: 1.005 has no exact binary form, so
    // 1.005 kb comes out just under 1005 and gives 1004. A huge number is capped at 2^63 - 4096,
    // which still fits the signed 64-bit field. A bare "5 mb" is no filter, and a second size
    // stays in the text.
    struct Case {
        std::string phrase;
        std::optional<std::int64_t> size;
        Chips chips;
    } cases[] = {
        {"at least 5mb", 5000000, {"Size \u2265 5 MB"}},
        {"over 1.5 GiB", 1610612736, {"Size \u2265 1.5 GIB"}},
        {"size:>2tb", 2000000000000, {"Size \u2265 2 TB"}},
        {"larger than 10 bytes", 10, {"Size \u2265 10 BYTES"}},
        {"bigger than 3 kib", 3072, {"Size \u2265 3 KIB"}},
        {"at least 1.005 kb", 1004, {"Size \u2265 1.005 KB"}},
        {"over 99999999999999999999 tb",
         9223372036854771712,
         {"Size \u2265 99999999999999999999 TB"}},
        {"5 mb", std::nullopt, {"Text: 5 mb"}},
        {"at least 5 mb over 2 gb", 5000000, {"Size \u2265 5 MB", "Text: over 2 gb"}},
        {"at  least 5 mb", std::nullopt, {"Text: at least 5 mb"}},
        // Digits of other scripts count with their value, as the chip shows them.
        {"over \u0663 mb", 3000000, {"Size \u2265 \u0663 MB"}},
        {"over \u0661\u0662.\u0665 kb", 12500, {"Size \u2265 \u0661\u0662.\u0665 KB"}},
    };
    for (const auto& c : cases) {
        auto query = parse(c.phrase);
        EXPECT_EQ(query.minimumSize, c.size) << c.phrase;
        EXPECT_EQ(query.chips, c.chips) << c.phrase;
    }
}

// The earliest instant the calendar represents.
constexpr Date kEarliest = -184'303'902'528'000.0;

TEST(QueryParser, relativeAndAbsoluteDates) {
    // Berlin is at UTC+2 in May, so 15 May runs from 22:00Z on the 14th to 22:00Z on the 15th.
    // "last week" is the calendar week before, but "past week" counts 7 days back from now. Months
    // keep the local clock time: three months before 14:00 on 15 May is 14:00 on 15 February, in
    // winter time 13:00Z.
    struct Case {
        std::string phrase;
        std::optional<Date> after;
        std::optional<Date> before;
        Chips chips;
    } cases[] = {
        {"today", at("2024-05-14T22:00:00Z"), at("2024-05-15T22:00:00Z"), {"Modified: today"}},
        {"from today", at("2024-05-14T22:00:00Z"), at("2024-05-15T22:00:00Z"), {"Modified: today"}},
        {"yesterday",
         at("2024-05-13T22:00:00Z"),
         at("2024-05-14T22:00:00Z"),
         {"Modified: yesterday"}},
        {"this week",
         at("2024-05-12T22:00:00Z"),
         at("2024-05-19T22:00:00Z"),
         {"Modified: this calendar week"}},
        {"last week",
         at("2024-05-05T22:00:00Z"),
         at("2024-05-12T22:00:00Z"),
         {"Modified: last calendar week"}},
        {"past week", at("2024-05-08T12:00:00Z"), kNow, {"Modified: past 7 days"}},
        {"last 7 days", at("2024-05-08T12:00:00Z"), kNow, {"Modified: past 7 days"}},
        {"last month",
         at("2024-03-31T22:00:00Z"),
         at("2024-04-30T22:00:00Z"),
         {"Modified: last calendar month"}},
        {"older than 2 weeks",
         std::nullopt,
         at("2024-05-01T12:00:00Z"),
         {"Modified: older than 2 weeks"}},
        {"older than 3 Months",
         std::nullopt,
         at("2024-02-15T13:00:00Z"),
         {"Modified: older than 3 Months"}},
        {"older than 1 day",
         std::nullopt,
         at("2024-05-14T12:00:00Z"),
         {"Modified: older than 1 day"}},
        {"older than 2 years",
         std::nullopt,
         at("2022-05-15T12:00:00Z"),
         {"Modified: older than 2 years"}},
        // Further back than the calendar reaches: its earliest date, never now or no bound.
        {"older than 99999999999999999999 days",
         std::nullopt,
         kEarliest,
         {"Modified: older than 99999999999999999999 days"}},
        {"today older than 3000000000 days",
         at("2024-05-14T22:00:00Z"),
         kEarliest,
         {"Modified: today", "Modified: older than 3000000000 days"}},
        {"older than 2000000000 years",
         std::nullopt,
         kEarliest,
         {"Modified: older than 2000000000 years"}},
        {"older than 2147483647 weeks",
         std::nullopt,
         kEarliest,
         {"Modified: older than 2147483647 weeks"}},
        {"older than \u0662 years",
         std::nullopt,
         at("2022-05-15T12:00:00Z"),
         {"Modified: older than \u0662 years"}},
        {"yesterday today",
         at("2024-05-13T22:00:00Z"),
         at("2024-05-14T22:00:00Z"),
         {"Modified: today", "Modified: yesterday"}},
        {"today after 2024-01-01",
         at("2023-12-31T23:00:00Z"),
         at("2024-05-15T22:00:00Z"),
         {"Modified: today", "Modified after: 2024-01-01"}},
        {"modified before 2024-05-01",
         std::nullopt,
         at("2024-04-30T22:00:00Z"),
         {"Modified before: 2024-05-01"}},
        {"after 2024-02-30 report", std::nullopt, std::nullopt, {"Text: report after 2024-02-30"}},
        {"before 2024-13-01", std::nullopt, std::nullopt, {"Text: before 2024-13-01"}},
        {"last  week", std::nullopt, std::nullopt, {"Text: last week"}},
    };
    // When two date filters set the same bound, the one whose chip comes later wins, whatever the
    // order in the phrase: "yesterday today" ends with yesterday's bounds. "today after
    // 2024-01-01" replaces only the lower bound and keeps the end of today. An impossible date
    // such as 30 February sets no bound, and its words return to the text behind the rest.
    for (const auto& c : cases) {
        auto query = parse(c.phrase);
        EXPECT_EQ(query.modifiedAfter, c.after) << c.phrase;
        EXPECT_EQ(query.modifiedBefore, c.before) << c.phrase;
        EXPECT_EQ(query.chips, c.chips) << c.phrase;
    }
}

TEST(QueryParser, calendarSettingsDecideDaysAndWeeks) {
    // Weeks that start on Sunday.
    auto sunday = parse("this week", kNow,
                        {.timeZone = "Europe/Berlin", .locale = "en_US", .firstWeekday = 1});
    // Weekday 1 is Sunday, so the week holding Wednesday 15 May begins on the 12th at local
    // midnight, 22:00Z on the 11th; with Monday first it would begin a day later.
    EXPECT_EQ(sunday.modifiedAfter, at("2024-05-11T22:00:00Z"));
    EXPECT_EQ(sunday.modifiedBefore, at("2024-05-18T22:00:00Z"));
    // A 23-hour day when summer time starts.
    auto shortDay = parse("today", at("2024-03-31T12:00:00Z"));
    // Midnight falls at UTC+1 and the next one at UTC+2, hence 23:00Z to 22:00Z. Adding 24 hours
    // to the start would overshoot by one.
    EXPECT_EQ(shortDay.modifiedAfter, at("2024-03-30T23:00:00Z"));
    EXPECT_EQ(shortDay.modifiedBefore, at("2024-03-31T22:00:00Z"));
    // A day whose midnight does not exist starts at its first valid instant.
    auto skipped = parse("today", at("2018-11-04T15:00:00Z"), {.timeZone = "America/Sao_Paulo"});
    // Clocks jump from 00:00 to 01:00 at 03:00Z, so the day starts there; the next midnight, now
    // at UTC-2, is 02:00Z.
    EXPECT_EQ(skipped.modifiedAfter, at("2018-11-04T03:00:00Z"));
    EXPECT_EQ(skipped.modifiedBefore, at("2018-11-05T02:00:00Z"));
    // A week that began on Sunday in Tokyo is still last week in UTC terms.
    auto tokyo = parse("last week", at("2024-05-12T16:00:00Z"),
                       {.timeZone = "Asia/Tokyo", .firstWeekday = 2});
    // The instant is 01:00 on Monday 13 May in Tokyo, so last week runs from Monday the 6th to the
    // 13th, each midnight being 15:00Z the day before.
    EXPECT_EQ(tokyo.modifiedAfter, at("2024-05-05T15:00:00Z"));
    EXPECT_EQ(tokyo.modifiedBefore, at("2024-05-12T15:00:00Z"));
}

TEST(QueryParser, sources) {
    // Known service names map to a host, and "twitter" and "x" share one. Other names count only
    // if they look like a host, so "notes.txt" does and "me" does not. The source keeps the typed
    // case while the chip shows lower case. Kind words are taken first: "docs" in
    // "docs.google.com" becomes the kind Document, and the remaining ".google.com" is no source.
    // After one source, a second stays in the text.
    struct Case {
        std::string phrase;
        std::optional<std::string> source;
        Chips chips;
        std::optional<FileKind> kind = std::nullopt;
    } cases[] = {
        {"from GitHub", "github.com", {"From: GitHub"}},
        {"from google drive", "drive.google.com", {"From: Google Drive"}},
        {"source:twitter", "x.com", {"From: X"}},
        {"from x", "x.com", {"From: X"}},
        {"from gmail", "mail.google.com", {"From: Gmail"}},
        {"source: notion", std::nullopt, {"Text: source: notion"}},
        {"from notes.txt", "notes.txt", {"From: notes.txt"}},
        {"from Example.COM", "Example.COM", {"From: example.com"}},
        {"from docs.google.com",
         std::nullopt,
         {"Type: Document", "Text: from .google.com"},
         FileKind::document},
        {"pdfs from me", std::nullopt, {"Type: Pdf", "Text: from"}, FileKind::pdf},
        {"from me", std::nullopt, {"Text: from me"}},
        {"from slack from figma", "slack.com", {"From: Slack", "Text: from figma"}},
    };
    for (const auto& c : cases) {
        auto query = parse(c.phrase);
        EXPECT_EQ(query.source, c.source) << c.phrase;
        EXPECT_EQ(query.chips, c.chips) << c.phrase;
        EXPECT_EQ(query.kind, c.kind) << c.phrase;
    }
}

TEST(QueryParser, everythingTogether) {
    auto query = parse("find screenshots over 2 MB from slack yesterday about invoices");
    // Chips follow a fixed order, not that of the phrase: the date comes before the source
    // although "from slack" was typed before "yesterday". Comparing the whole struct also catches
    // a field that was set by mistake.
    SearchQuery expected{.text = "invoices",
                         .kind = FileKind::image,
                         .modifiedAfter = at("2024-05-13T22:00:00Z"),
                         .modifiedBefore = at("2024-05-14T22:00:00Z"),
                         .minimumSize = 2000000,
                         .source = "slack.com",
                         .chips = {"Screenshots", "Size \u2265 2 MB", "Modified: yesterday",
                                   "From: Slack", "Text: invoices"},
                         .screenshotsOnly = true};
    EXPECT_EQ(query, expected);
}

// A pasted phrase of some 50 KB is read as text, filters and all, without failing.
TEST(QueryParser, aLongPhraseIsReadAsText) {
    std::string words;
    while (words.size() < 50'000)
        words += "alpha beta ";
    // The loop stops at 4546 * 11 = 50006 characters, the last a space. It is dropped because the
    // parsed text has single spaces between words and none at its end.
    words.pop_back();
    // The filters stand at both ends, so the parser has to get across the whole text to find the
    // source.
    auto query = parse("pdfs " + words + " from slack");
    EXPECT_EQ(query.text, words);
    EXPECT_EQ(query.kind, FileKind::pdf);
    EXPECT_EQ(query.source, "slack.com");
}
