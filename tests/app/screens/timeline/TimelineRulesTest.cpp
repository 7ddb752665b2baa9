/*
 * Checks the rules behind the timeline without a page, a store or an executor: the order of files,
 * the texts for an event, the noun in the count and the wording of dates. The functions are called
 * directly with small literal inputs, mostly in tables whose rows name the case when it fails. The
 * ordering tests go through orderedPaths(), which turns positions back into paths; the
 * cancellation test calls orderTimeline() itself because it expects an exception.
 */
#include "common/Cancelled.h"
#include "index/FileRecord.h"
#include "screens/timeline/TimelinePresentation.h"

#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {
namespace {

// orderTimeline() accepts this local type, so it relies on the members it reads and not on the
// index's record type. The modified date comes second, so {"/d/a", 5} sets it and leaves the other
// dates 0.
struct TimelineFile {
    std::string path;
    Date modifiedAt = 0;
    Date createdAt = 0;
    Date indexedAt = 0;
};

std::vector<std::string> orderedPaths(const std::vector<TimelineFile>& files, TimelineEvent event) {
    std::vector<std::string> paths;
    // The result holds positions into files, not copies. The {} is a stop token without a source,
    // so this run cannot be cancelled.
    for (std::uint32_t position : orderTimeline(files, event, {}))
        paths.push_back(files[position].path);
    return paths;
}

TEST(TimelineOrder, EachEventReadsItsOwnDate) {
    // a: modified yesterday, created last year, indexed first; b the other way round.
    const std::vector<TimelineFile> files = {
        {"/d/a", 2000, 100, 300},
        {"/d/b", 1000, 900, 200},
        {"/d/c", 1500, 500, 400},
    };
    // Newest comes first. Modified gives 2000, 1500, 1000, so a, c, b; created gives 900, 500,
    // 100, so b, c, a; indexed gives 400, 300, 200, so c, a, b. The three orders differ, so
    // reading the wrong date fails.
    const struct {
        TimelineEvent event;
        std::vector<std::string> expected;
    } cases[] = {
        {TimelineEvent::modified, {"/d/a", "/d/c", "/d/b"}},
        {TimelineEvent::created, {"/d/b", "/d/c", "/d/a"}},
        {TimelineEvent::indexed, {"/d/c", "/d/a", "/d/b"}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(orderedPaths(files, entry.event), entry.expected)
            << timelineEventName(entry.event);
    EXPECT_TRUE(orderTimeline(std::vector<TimelineFile>{}, TimelineEvent::modified, {}).empty());
}

TEST(TimelineOrder, EqualInstantsGoByComposedPathAndEquivalentPathsKeepInputOrder) {
    const std::string composed = "/d/\xC3\xA9";    // é as one code point
    const std::string decomposed = "/d/e\xCC\x81"; // e and a combining acute
    // Dates decide first, then the composed path. In the "decomposed compares composed" case both
    // paths begin with the same é once composed, so the last letter decides and a precedes x. The
    // equivalent pair appears in both input orders because a rule that preferred one spelling
    // would pass one of them.
    const struct {
        const char* name;
        std::vector<TimelineFile> files;
        std::vector<std::string> expected;
    } cases[] = {
        {"earlier last letter first", {{"/d/b", 5}, {"/d/a", 5}}, {"/d/a", "/d/b"}},
        {"upper case before lower case", {{"/d/a", 5}, {"/d/Z", 5}}, {"/d/Z", "/d/a"}},
        {"a later date wins over the path", {{"/d/a", 5}, {"/d/b", 6}}, {"/d/b", "/d/a"}},
        // Byte for byte the decomposed path sorts first ('e' < 0xC3); composed, it follows.
        {"decomposed compares composed",
         {{decomposed + "x", 5}, {composed + "a", 5}},
         {composed + "a", decomposed + "x"}},
        {"equivalent paths keep input order",
         {{decomposed, 5}, {composed, 5}},
         {decomposed, composed}},
        {"equivalent paths keep input order, reversed",
         {{composed, 5}, {decomposed, 5}},
         {composed, decomposed}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(orderedPaths(entry.files, TimelineEvent::modified), entry.expected) << entry.name;
}

TEST(TimelineOrder, TheSameFilesInAnotherInputOrderGiveTheSameOrder) {
    std::vector<TimelineFile> files;
    // i % 7 gives seven dates shared by five or six files each, so the path has to settle many
    // ties.
    for (int i = 0; i < 40; ++i)
        files.push_back({"/d/f" + std::to_string(i), static_cast<Date>(i % 7)});
    const std::vector<std::string> forward = orderedPaths(files, TimelineEvent::modified);
    std::reverse(files.begin(), files.end());
    EXPECT_EQ(orderedPaths(files, TimelineEvent::modified), forward);
    // Two equally short results would also match each other, so the size shows that no file was
    // dropped.
    EXPECT_EQ(forward.size(), 40u);
}

TEST(TimelineOrder, ACancelledRunGivesNoOrder) {
    std::stop_source stop;
    // The stop is requested before the call, so the outcome does not depend on timing. Even an
    // empty list throws, which keeps a cancelled run distinct from an empty timeline.
    stop.request_stop();
    const std::vector<TimelineFile> files = {{"/d/a", 1}, {"/d/b", 2}};
    EXPECT_THROW(orderTimeline(files, TimelineEvent::modified, stop.get_token()), Cancelled);
    EXPECT_THROW(
        orderTimeline(std::vector<TimelineFile>{}, TimelineEvent::created, stop.get_token()),
        Cancelled);
}

TEST(TimelineTexts, EventsNamesNotesAndSubtitles) {
    const struct {
        TimelineEvent event;
        const char* name;
        const char* subtitle;
        const char* note;
    } cases[] = {
        {TimelineEvent::modified, "Modified", "Modified · filesystem timestamp",
         "Source: filesystem metadata"},
        {TimelineEvent::created, "Created", "Created · filesystem timestamp",
         "Source: filesystem metadata"},
        {TimelineEvent::indexed, "Indexed", "Indexed by Tamrel", "Source: Tamrel index"},
    };
    for (const auto& entry : cases) {
        EXPECT_STREQ(timelineEventName(entry.event), entry.name);
        // The name leads back to its event, so the two functions must change together.
        EXPECT_EQ(timelineEventNamed(entry.name), entry.event);
        EXPECT_EQ(timelineSubtitle(entry.event), QString::fromUtf8(entry.subtitle));
        EXPECT_EQ(timelineSourceNote(entry.event), QString::fromUtf8(entry.note));
    }
    // Names match exactly: another case, a stray space or an empty string gives no event rather
    // than a default one.
    for (const char* near : {"modified", " Created", "Indexed ", "", "Opened"})
        EXPECT_EQ(timelineEventNamed(near), std::nullopt) << near;
}

TEST(TimelineTexts, TheCountSaysFilesUntilAFolderIsAmongThem) {
    // The noun depends on the kind alone, so the records here carry nothing else.
    struct KindOnly {
        FileKind kind;
    };
    // An empty list counts as files. One folder is enough for "items", wherever it stands and
    // whether or not files surround it.
    const struct {
        std::vector<KindOnly> records;
        const char* noun;
    } cases[] = {
        {{}, "files"},
        {{{FileKind::pdf}, {FileKind::image}}, "files"},
        {{{FileKind::pdf}, {FileKind::folder}, {FileKind::image}}, "items"},
        {{{FileKind::folder}}, "items"},
    };
    for (const auto& entry : cases)
        EXPECT_STREQ(timelineCountNoun(entry.records), entry.noun) << entry.records.size();
}

TEST(TimelineTexts, DatesFollowTheLocaleClock) {
    const Date afternoon = 1'700'000'000; // 14 Nov 2023, 22:13:20 UTC
    // The zone is passed as "UTC", so the machine's own zone does not matter. The same instant
    // reads 10:13 PM or 22:13 by locale, without its seconds, and the English text has a narrow
    // no-break space (U+202F) before PM.
    const struct {
        QLocale locale;
        const char* day;
        const char* time;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Nov 14", "10:13\u202fPM"},
        {QLocale(QLocale::German, QLocale::Germany), "14. Nov.", "22:13"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(timelineDayText(afternoon, entry.locale, "UTC"), QString::fromUtf8(entry.day))
            << entry.locale.name().toStdString();
        EXPECT_EQ(timelineTimeText(afternoon, entry.locale, "UTC"), QString::fromUtf8(entry.time))
            << entry.locale.name().toStdString();
    }
}

} // namespace
} // namespace tamrel
