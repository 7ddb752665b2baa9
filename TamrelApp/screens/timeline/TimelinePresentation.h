#pragma once

#include "common/Cancelled.h"
#include "common/Date.h"
#include "index/FileKind.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The timestamp the timeline orders files by. The order of the cases is the picker's.
enum class TimelineEvent { modified, created, indexed };

inline constexpr TimelineEvent kTimelineEvents[] = {TimelineEvent::modified, TimelineEvent::created,
                                                    TimelineEvent::indexed};

// "Modified", "Created" or "Indexed": the event's name on screen.
const char* timelineEventName(TimelineEvent event);
// The event named exactly `name` (case-sensitive, untrimmed), or none.
std::optional<TimelineEvent> timelineEventNamed(std::string_view name);

// The date of `record` that `event` reads.
template <typename Record> Date timelineDate(const Record& record, TimelineEvent event) {
    switch (event) {
    case TimelineEvent::created:
        return record.createdAt;
    case TimelineEvent::indexed:
        return record.indexedAt;
    case TimelineEvent::modified:
        break;
    }
    return record.modifiedAt;
}

// The noun of the timeline's count ("200 of 621 files"): "files" while the records are all
// files, "items" once folders are among them, which are listed too but are not files.
template <typename Records> const char* timelineCountNoun(const Records& records) {
    for (const auto& record : records)
        if (record.kind == FileKind::folder)
            return "items";
    return "files";
}

// What a timeline ordering was made for: the library's revision, the event, and how many times
// the screen was reset since it opened (a change of the connected folders derives afresh even
// when the library itself did not change).
struct TimelinePresentationKey {
    std::uint64_t revision = 0;
    TimelineEvent event = TimelineEvent::modified;
    std::uint64_t resets = 0;

    bool operator==(const TimelinePresentationKey&) const = default;
};

// Paths as the timeline compares them on equal dates: by code point of their composed form.
// Keys of paths already composed (nearly all) point into the records; the rest are kept here.
class TimelinePathKeys {
public:
    // The comparison key of `path`; the view stays valid as long as this object and `path` do.
    std::string_view keyOf(std::string_view path);

private:
    std::deque<std::string> composed_;
};

// Positions of `files` (anything iterable in order whose records have `path` and the three
// dates), newest first by the date `event` reads; equal dates by composed path, equal paths in
// input order. Every record appears once. Throws `Cancelled` when `stop` is triggered before or
// after the sort.
template <typename Records>
std::vector<std::uint32_t> orderTimeline(const Records& files, TimelineEvent event,
                                         const std::stop_token& stop);

namespace timeline_detail {

struct Entry {
    Date date;
    std::string_view key;
    std::uint32_t position;
};

// Sorts `entries` newest first, then by key, then by position (which makes the order the stable
// one without a stable sort) and returns the positions.
std::vector<std::uint32_t> sortedPositions(std::vector<Entry>& entries);

} // namespace timeline_detail

template <typename Records>
std::vector<std::uint32_t> orderTimeline(const Records& files, TimelineEvent event,
                                         const std::stop_token& stop) {
    throwIfCancelled(stop);
    TimelinePathKeys keys;
    std::vector<timeline_detail::Entry> entries;
    entries.reserve(files.size());
    std::uint32_t position = 0;
    for (const auto& record : files)
        entries.push_back({timelineDate(record, event), keys.keyOf(record.path), position++});
    std::vector<std::uint32_t> order = timeline_detail::sortedPositions(entries);
    throwIfCancelled(stop);
    return order;
}

// The two lines of a row's date column in `locale` and the system's time zone (or `timeZone`,
// an IANA name): month and day ("Dec 14"), and hour and minute ("1:04 PM" where the locale uses
// a 12-hour clock, "13:04" where it does not).
QString timelineDayText(Date date, const QLocale& locale = QLocale(),
                        const QByteArray& timeZone = {});
QString timelineTimeText(Date date, const QLocale& locale = QLocale(),
                         const QByteArray& timeZone = {});

// "Indexed by Tamrel", "Modified · filesystem timestamp": a row's subtitle.
QString timelineSubtitle(TimelineEvent event);
// "Source: Tamrel index" or "Source: filesystem metadata".
QString timelineSourceNote(TimelineEvent event);

} // namespace tamrel
