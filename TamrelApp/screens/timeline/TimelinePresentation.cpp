/*
 * Supplies the timeline's sort and its texts. orderTimeline in the header takes a key from keyOf()
 * for each record, then sortedPositions() compares dates, keys and positions; the keys are views,
 * so the key object must outlive the sort. The day and time texts share one cached ICU formatter
 * routine, which gives an empty text when a formatter cannot be built.
 */
#include "screens/timeline/TimelinePresentation.h"

#include "common/IcuText.h"

#include <algorithm>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/normalizer2.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace tamrel {

const char* timelineEventName(TimelineEvent event) {
    switch (event) {
    case TimelineEvent::created:
        return "Created";
    case TimelineEvent::indexed:
        return "Indexed";
    case TimelineEvent::modified:
        break;
    }
    // Sits outside the switch so that a value beyond the named cases also gets a name.
    return "Modified";
}

std::optional<TimelineEvent> timelineEventNamed(std::string_view name) {
    for (TimelineEvent event : kTimelineEvents)
        if (name == timelineEventName(event))
            return event;
    return std::nullopt;
}

// Returns a view of the path itself when it is ASCII, already composed, or cannot be normalized.
// Otherwise it stores the composed form: "Cafe" plus a combining acute, six bytes, becomes the
// five bytes of "Café", so both spellings sort alike.
std::string_view TimelinePathKeys::keyOf(std::string_view path) {
    if (std::all_of(path.begin(), path.end(), [](char c) { return (c & 0x80) == 0; }))
        return path;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return path;
    const icu::StringPiece piece(path.data(), static_cast<int32_t>(path.size()));
    if (nfc->isNormalizedUTF8(piece, status) || U_FAILURE(status))
        return path;
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed);
    status = U_ZERO_ERROR;
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status))
        return path;
    // A deque does not move its elements when it grows at the end, so views handed out earlier
    // stay valid. A vector would move short strings along with their characters.
    return composed_.emplace_back(std::move(composed));
}

namespace timeline_detail {

// Reorders the entries in place. Dates 5, 9, 5 with keys b, a, a give positions 1, 2, 0: the
// newest first, then the tie settled by key.
std::vector<std::uint32_t> sortedPositions(std::vector<Entry>& entries) {
    // UTF-8 byte order is code point order, so the composed keys compare as plain bytes.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.date != b.date)
            return a.date > b.date;
        if (a.key != b.key)
            return a.key < b.key;
        return a.position < b.position;
    });
    std::vector<std::uint32_t> positions;
    positions.reserve(entries.size());
    for (const Entry& entry : entries)
        positions.push_back(entry.position);
    return positions;
}

} // namespace timeline_detail

namespace {

// A formatter for `skeleton` in the locale and time zone, reused while they stay the same (the
// list formats two lines per row on every redraw).
QString formatTimelineDate(Date date, const char* skeleton, const QLocale& locale,
                           const QByteArray& timeZone) {
    struct Cached {
        std::string skeleton;
        QString locale;
        QByteArray timeZone;
        std::unique_ptr<icu::SimpleDateFormat> format;
    };
    // One cache per thread, so formatters are never shared between threads and no lock is needed.
    thread_local std::vector<Cached> cache;
    const QString name = locale.name();
    auto found = std::find_if(cache.begin(), cache.end(), [&](const Cached& entry) {
        return entry.skeleton == skeleton && entry.locale == name && entry.timeZone == timeZone;
    });
    if (found == cache.end()) {
        // Qt's "C" locale is mapped by hand to ICU's POSIX locale.
        const icu::Locale icuLocale(name == QLatin1String("C") ? "en_US_POSIX"
                                                               : name.toUtf8().constData());
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icuLocale, status));
        if (U_FAILURE(status) || !generator)
            return {};
        const icu::UnicodeString pattern =
            generator->getBestPattern(icu::UnicodeString(skeleton), status);
        // ICU calls do nothing once the status holds a failure, so the check below also covers
        // getBestPattern(). A failed formatter is not cached, and the next call tries again.
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, icuLocale, status);
        if (U_FAILURE(status))
            return {};
        // The formatter takes ownership of the zone. With no name given it keeps ICU's default
        // zone.
        if (!timeZone.isEmpty())
            format->adoptTimeZone(
                icu::TimeZone::createTimeZone(icutext::fromUtf8(timeZone.toStdString())));
        // Bounds the cache at nine entries: adding a tenth empties it first. `found` is set again
        // afterwards because clearing and adding invalidate iterators.
        if (cache.size() > 8)
            cache.clear();
        cache.push_back({skeleton, name, timeZone, std::move(format)});
        found = cache.end() - 1;
    }
    icu::UnicodeString text;
    // Dates count seconds and ICU counts milliseconds, so 1.5 becomes 1500.
    found->format->format(static_cast<UDate>(date * 1000.0), text);
    return QString::fromStdString(icutext::toUtf8(text));
}

} // namespace

QString timelineDayText(Date date, const QLocale& locale, const QByteArray& timeZone) {
    return formatTimelineDate(date, "MMMd", locale, timeZone);
}

QString timelineTimeText(Date date, const QLocale& locale, const QByteArray& timeZone) {
    // "j" is the locale's preferred hour: with a day period where the locale uses one.
    return formatTimelineDate(date, "jmm", locale, timeZone);
}

QString timelineSubtitle(TimelineEvent event) {
    const QString name = QString::fromLatin1(timelineEventName(event));
    // Modified and created dates share the filesystem wording; only the indexed date is credited
    // to the app.
    return event == TimelineEvent::indexed ? name + QStringLiteral(" by Tamrel")
                                           : name + QStringLiteral(" · filesystem timestamp");
}

QString timelineSourceNote(TimelineEvent event) {
    return event == TimelineEvent::indexed ? QStringLiteral("Source: Tamrel index")
                                           : QStringLiteral("Source: filesystem metadata");
}

} // namespace tamrel
