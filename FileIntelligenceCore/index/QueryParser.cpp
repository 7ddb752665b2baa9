/*
 * Reads a typed phrase by running a fixed series of regular expressions over one shrinking text.
 * Each match is handed to a small handler that fills in the query and adds a chip, and the matched
 * stretch is then cut out, so later patterns and the free text never see it. The order of the
 * steps therefore decides how an ambiguous phrase is read. Dates are computed on clones of one
 * configured ICU calendar, so the steps share its zone and week rules but not its current time.
 * Input that can't be read falls back to a default, a limit or free text.
 */
#include "index/QueryParser.h"

#include "common/IcuText.h"
#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "index/IndexSearch.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tamrel {

namespace {

using Captures = std::vector<std::string>;

using icutext::fromUtf8;
using icutext::toUtf8;

struct KindRow {
    const char* pattern;
    FileKind kind;
};

// The order of the rows decides, not the order of the words: "videos and pdf" gives the pdf kind,
// and "videos" stays in the free text.
constexpr KindRow kKindRows[] = {
    {"\\b(?:type:)?pdfs?\\b", FileKind::pdf},
    {"\\b(?:type:)?(?:images?|photos?|pictures?)\\b", FileKind::image},
    {"\\b(?:type:)?videos?\\b", FileKind::video},
    {"\\b(?:type:)?(?:audio|music|songs?)\\b", FileKind::audio},
    {"\\b(?:type:)?(?:documents?|docs?)\\b", FileKind::document},
    {"\\b(?:type:)?(?:archives?|zips?)\\b", FileKind::archive},
    {"\\b(?:type:)?(?:applications?|apps?)\\b", FileKind::application},
    {"\\b(?:type:)?folders?\\b", FileKind::folder},
    {"\\b(?:type:)?(?:code|repositories)\\b", FileKind::code},
};

// The web domain under which downloads of each service are recognised.
const std::vector<std::pair<std::string, std::string>> kServiceDomains = {
    {"gmail", "mail.google.com"},
    {"github", "github.com"},
    {"chatgpt", "chatgpt.com"},
    {"slack", "slack.com"},
    {"figma", "figma.com"},
    {"notion", "notion.so"},
    {"dropbox", "dropbox.com"},
    {"google drive", "drive.google.com"},
    {"canva", "canva.com"},
    {"whatsapp", "whatsapp.com"},
    {"pinterest", "pinterest.com"},
    {"twitter", "x.com"},
    {"claude", "claude.ai"},
    {"instagram", "instagram.com"},
    {"x", "x.com"},
};

// The power to which the caller raises 1000 or 1024. The unit must already be in lower case;
// "byte" and "bytes" fall through to 0, which makes the factor 1.
int unitExponent(const std::string& unit) {
    if (unit == "kb" || unit == "kib")
        return 1;
    if (unit == "mb" || unit == "mib")
        return 2;
    if (unit == "gb" || unit == "gib")
        return 3;
    if (unit == "tb")
        return 4;
    return 0;
}

// A decimal number with a point, read in the C locale; 0 when the text is not one. Digits of
// other scripts are not read.
double readDouble(const std::string& text) {
    // The character test keeps out forms that strtod would accept, such as "1e5", "0x10", "inf" or
    // a sign.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return 0;
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    double value = strtod_l(text.c_str(), &end, cLocale);
    // "1.2.3" passes the character test, but strtod stops after "1.2", so the end pointer gives it
    // away.
    if (end != text.c_str() + text.size())
        return 0;
    return value;
}

// A decimal integer of ASCII digits; nothing when it does not fit a signed 64-bit integer.
std::optional<std::int64_t> readInt64(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // next digit of 7 still fits and gives the largest value, while an 8 lowers the quotient
        // by one and is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The text with every decimal digit of any script ("\d" in a pattern matches them all, "٣" say)
// replaced by its ASCII digit, so that a number reads as the value its chip shows.
std::string asciiDigits(const std::string& text) {
    icu::UnicodeString wide = fromUtf8(text);
    icu::UnicodeString out;
    // Steps by code point, because the digits of some scripts lie outside the basic plane and take
    // two UTF-16 units.
    for (int32_t i = 0; i < wide.length(); i = wide.moveIndex32(i, 1)) {
        const UChar32 c = wide.char32At(i);
        const int32_t digit = u_charDigitValue(c);
        if (u_isdigit(c) && digit >= 0 && digit <= 9)
            out.append(static_cast<UChar>(u'0' + digit));
        else
            out.append(c);
    }
    return toUtf8(out);
}

// The earliest instant ICU's calendars represent (about 5.8 million years before 1970): the bound
// of an "older than" reaching further back.
constexpr Date kEarliestCalendarDate = -184'303'902'528'000.0;

// One parse: the remaining text and the calendar it is read in.
class Parse {
public:
    // Dates come in as seconds and are held as milliseconds, the unit of ICU's UDate; the methods
    // convert back when they return.
    Parse(const std::string& phrase, Date now, const QueryCalendar& settings)
        : remaining_(fromUtf8(phrase)), now_(now * 1000.0) {
        std::unique_ptr<icu::TimeZone> zone(
            settings.timeZone.empty() ? icu::TimeZone::createDefault()
                                      : icu::TimeZone::createTimeZone(fromUtf8(settings.timeZone)));
        icu::Locale locale = settings.locale.empty()
                                 ? icu::Locale::getDefault()
                                 : icu::Locale::createFromName(settings.locale.c_str());
        // createInstance adopts the zone released to it, so a separate copy is kept for the
        // fallback calendar and for readDay.
        zone_.reset(zone->clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar_.reset(icu::Calendar::createInstance(zone.release(), locale, status));
        if (U_FAILURE(status) || !calendar_) {
            status = U_ZERO_ERROR;
            calendar_ = std::make_unique<icu::GregorianCalendar>(zone_->clone(), status);
        }
        // dayStart depends on lenient mode: it sets days and months outside their normal range and
        // lets the calendar roll them over.
        calendar_->setLenient(true);
        calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        // A weekday outside 1 to 7 is ignored, which leaves the first day that the locale gives.
        if (settings.firstWeekday && *settings.firstWeekday >= 1 && *settings.firstWeekday <= 7)
            calendar_->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(*settings.firstWeekday));
    }

    // Finds the first match of `pattern` (case-insensitive unless `flags` says otherwise), hands
    // its captures to `handler` and replaces the matched stretch by one space.
    void consume(const char* pattern, const std::function<void(const Captures&)>& handler,
                 uint32_t flags = UREGEX_CASE_INSENSITIVE) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString(pattern, -1, US_INV), flags, status));
        // A pattern that doesn't compile counts as no match: the text stays as it is and the
        // handler isn't called.
        if (U_FAILURE(status))
            return;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(remaining_, status));
        if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
            return;
        Captures captures;
        for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
            int32_t start = matcher->start(group, status);
            // A group that took no part in the match has start -1. It still gets an empty string,
            // so that the index of a capture stays equal to its group number.
            if (U_FAILURE(status) || start < 0) {
                status = U_ZERO_ERROR;
                captures.emplace_back();
                continue;
            }
            captures.push_back(toUtf8(matcher->group(group, status)));
        }
        // The offsets are taken before the handler runs and used after it. A handler may therefore
        // append to the text, as the absolute dates do, but must not change anything before the
        // end of the match, or the replacement would cut the wrong stretch.
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        matcher.reset(); // the matcher refers to the text about to change
        handler(captures);
        remaining_.replace(start, end - start, icu::UnicodeString(u" "));
    }

    // Replaces every match of `pattern`, with the given flags, by one space.
    void replaceAll(const char* pattern, uint32_t flags) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString(pattern, -1, US_INV), flags, status));
        if (U_FAILURE(status))
            return;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(remaining_, status));
        if (U_FAILURE(status))
            return;
        icu::UnicodeString replaced = matcher->replaceAll(icu::UnicodeString(u" "), status);
        if (U_SUCCESS(status))
            remaining_ = replaced;
    }

    void append(const std::string& text) { remaining_.append(fromUtf8(text)); }

    std::string remaining() const { return toUtf8(remaining_); }

    // The instant `now`, in seconds.
    Date now() const { return now_ / 1000.0; }

    // Calendar arithmetic: `instant` moved by `amount` of `field`, keeping the wall-clock time;
    // nothing when the calendar cannot represent the result.
    std::optional<Date> adding(Date instant, UCalendarDateFields field, std::int64_t amount) const {
        // The field amount is a 32-bit integer in ICU, so a larger count is refused here instead
        // of being cut down to an unrelated number.
        if (amount < std::numeric_limits<int32_t>::min() ||
            amount > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        // Works on a clone, because setTime and add would otherwise change the calendar that the
        // other methods start from.
        std::unique_ptr<icu::Calendar> calendar(calendar_->clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(instant * 1000.0, status);
        calendar->add(field, static_cast<int32_t>(amount), status);
        UDate result = calendar->getTime(status);
        if (U_FAILURE(status) || !std::isfinite(result))
            return std::nullopt;
        return result / 1000.0;
    }

    // The first instant of the local day `dayOffset` days after the day of `now`'s local date
    // with the given day-of-month offset (00:00, or the first valid time after a skipped
    // midnight).
    std::optional<Date> dayStart(int32_t dayOffset, bool monthStart = false,
                                 int32_t monthOffset = 0) const {
        // Takes the local date of `now` apart, clears the calendar, which also drops the time of
        // day, and sets the shifted date. With a Gregorian calendar on 15 January, monthStart and
        // a monthOffset of -1 set month -1 and day 1, which rolls over to 1 December of the year
        // before.
        std::unique_ptr<icu::Calendar> calendar(calendar_->clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(now_, status);
        int32_t era = calendar->get(UCAL_ERA, status);
        int32_t year = calendar->get(UCAL_YEAR, status);
        int32_t month = calendar->get(UCAL_MONTH, status);
        int32_t day = monthStart ? 1 : calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return std::nullopt;
        calendar->clear();
        // The year is counted within its era, and clear() has dropped the era, so it has to be put
        // back for calendars with several eras.
        calendar->set(UCAL_ERA, era);
        calendar->set(year, month + monthOffset, day + dayOffset);
        UDate result = calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return result / 1000.0;
    }

    // Days from the first day of the week to the day of `now`.
    std::optional<int32_t> daysIntoWeek() const {
        std::unique_ptr<icu::Calendar> calendar(calendar_->clone());
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(now_, status);
        int32_t weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
        if (U_FAILURE(status))
            return std::nullopt;
        // Adding 7 keeps the remainder from going negative: on a Sunday (1) in a week that starts
        // on Monday (2), (1 - 2 + 7) % 7 gives 6.
        return (weekday - static_cast<int32_t>(calendar->getFirstDayOfWeek()) + 7) % 7;
    }

    // Reads "yyyy-MM-dd" strictly; the start of that day in the calendar's time zone.
    std::optional<Date> readDay(const std::string& text) const {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale("en_US_POSIX"),
                                     status);
        if (U_FAILURE(status))
            return std::nullopt;
        format.setLenient(false);
        // The text is parsed in GMT, which skips no hours, so strict parsing judges the date alone
        // and not whether midnight exists in the local zone.
        format.adoptTimeZone(icu::TimeZone::getGMT()->clone());
        icu::UnicodeString input = fromUtf8(text);
        icu::ParsePosition position(0);
        UDate parsed = format.parse(input, position);
        // The whole input must be used up, and strict mode refuses a day such as 2024-02-30.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
            return std::nullopt;
        icu::GregorianCalendar utc(icu::TimeZone::getGMT()->clone(), status);
        utc.setTime(parsed, status);
        int32_t year = utc.get(UCAL_EXTENDED_YEAR, status);
        int32_t month = utc.get(UCAL_MONTH, status);
        int32_t day = utc.get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return std::nullopt;
        // Builds the local midnight from the parsed fields. The calendar is Gregorian whatever the
        // locale uses, so a typed 2024 means the same year for everyone.
        icu::GregorianCalendar local(zone_->clone(), status);
        local.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        local.clear();
        local.set(UCAL_EXTENDED_YEAR, year);
        local.set(UCAL_MONTH, month);
        local.set(UCAL_DATE, day);
        UDate start = local.getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return start / 1000.0;
    }

private:
    // What no pattern has claimed so far; consume and replaceAll shrink it, and its final state
    // becomes the free text.
    icu::UnicodeString remaining_;
    UDate now_;
    std::unique_ptr<icu::TimeZone> zone_;
    // Serves as a template: it carries the zone, locale and week settings, and is cloned before a
    // time is set.
    std::unique_ptr<icu::Calendar> calendar_;
};

} // namespace

// For example, "PDFs over 5 MB from last week about taxes" first loses "PDFs" to the kind, then
// "over 5 MB" to a minimum of 5000000 bytes, then "from last week" to a date range. "about" goes
// as a stop word, and "taxes" is left as the text.
SearchQuery QueryParser::parse(const std::string& phrase, Date now, const QueryCalendar& calendar) {
    SearchQuery query;
    Parse parse(phrase, now, calendar);

    // Screenshots.
    parse.consume("\\b(?:screenshots?|screen shots?)\\b", [&](const Captures&) {
        // Setting the kind here ends the kind loop below before its first row, so "screenshot pdf"
        // remains an image search with "pdf" as free text.
        query.kind = FileKind::image;
        query.screenshotsOnly = true;
        query.chips.push_back("Screenshots");
    });

    // Kind: the first row of the table that matches wins.
    for (const auto& row : kKindRows) {
        if (query.kind)
            break;
        parse.consume(row.pattern, [&](const Captures&) {
            query.kind = row.kind;
            query.chips.push_back("Type: " + title(row.kind));
        });
    }

    // Minimum size.
    parse.consume("\\b(?:over|larger than|bigger than|at least|size:>)\\s*(\\d+(?:\\.\\d+)?)\\s*"
                  "(kb|mb|gb|tb|kib|mib|gib|bytes?)\\b",
                  [&](const Captures& c) {
                      double value = readDouble(asciiDigits(c[1]));
                      std::string unit = unicode::lowercased(c[2]);
                      // Among the units the pattern admits, only the binary ones contain an "i":
                      // "2 MiB" gives 2 × 1024² = 2097152, and "1.5 GB" gives 1.5 × 1000³ =
                      // 1500000000.
                      double base = unit.find('i') != std::string::npos ? 1024.0 : 1000.0;
                      double bytes = value * std::pow(base, unitExponent(unit));
                      constexpr double cap = 9223372036854771712.0; // 2^63 - 4096
                      // Converting a double of 2^63 or more to a signed 64-bit integer is
                      // undefined, so the value is capped first. A run of digits so long that it
                      // reads as infinity ends at the cap too.
                      if (!(bytes < cap))
                          bytes = cap;
                      query.minimumSize = static_cast<std::int64_t>(bytes);
                      query.chips.push_back("Size \u2265 " + c[1] + " " +
                                            unicode::uppercased(c[2]));
                  });

    // Relative dates.
    auto setRange = [&](std::optional<Date> after, std::optional<Date> before, const char* chip) {
        // Both bounds are replaced together, so none is left over from a range that was read
        // earlier.
        query.modifiedAfter = after;
        query.modifiedBefore = before;
        query.chips.push_back(chip);
    };
    auto weekStart = [&](int32_t weeks) -> std::optional<Date> {
        auto into = parse.daysIntoWeek();
        if (!into)
            return std::nullopt;
        // On a Wednesday in a week that starts on Monday, daysIntoWeek is 2: weeks = 0 gives day
        // offset -2, this week's Monday, and weeks = -1 gives -9, the Monday before.
        return parse.dayStart(-*into + 7 * weeks);
    };
    // The optional "from" is cut out along with the phrase; it isn't one of the stop words and
    // would otherwise stay in the free text.
    parse.consume("\\b(?:from\\s+)?last week\\b", [&](const Captures&) {
        setRange(weekStart(-1), weekStart(0), "Modified: last calendar week");
    });
    parse.consume("\\b(?:from\\s+)?this week\\b", [&](const Captures&) {
        setRange(weekStart(0), weekStart(1), "Modified: this calendar week");
    });
    parse.consume("\\b(?:from\\s+)?(?:past week|last 7 days)\\b", [&](const Captures&) {
        // This range runs back from the present moment, so its bounds keep the time of day, unlike
        // the calendar weeks above, which start at the beginning of a day.
        setRange(parse.adding(parse.now(), UCAL_DATE, -7), parse.now(), "Modified: past 7 days");
    });
    parse.consume("\\b(?:from\\s+)?today\\b", [&](const Captures&) {
        setRange(parse.dayStart(0), parse.dayStart(1), "Modified: today");
    });
    parse.consume("\\b(?:from\\s+)?yesterday\\b", [&](const Captures&) {
        setRange(parse.dayStart(-1), parse.dayStart(0), "Modified: yesterday");
    });
    parse.consume("\\b(?:from\\s+)?last month\\b", [&](const Captures&) {
        // Runs from the first day of the previous month to the first day of the current one, so
        // the length of the month doesn't matter.
        setRange(parse.dayStart(0, true, -1), parse.dayStart(0, true, 0),
                 "Modified: last calendar month");
    });
    parse.consume("\\bolder than\\s+(\\d+)\\s+(days?|weeks?|months?|years?)\\b",
                  [&](const Captures& c) {
                      std::string unit = unicode::lowercased(c[2]);
                      // The pattern admits four units, so whatever is not a day, week or month is
                      // a year.
                      UCalendarDateFields field = UCAL_YEAR;
                      if (unit.starts_with("day"))
                          field = UCAL_DATE;
                      else if (unit.starts_with("week"))
                          field = UCAL_WEEK_OF_YEAR;
                      else if (unit.starts_with("month"))
                          field = UCAL_MONTH;
                      std::optional<std::int64_t> count = readInt64(asciiDigits(c[1]));
                      // The unit's average length: lenient calendar arithmetic far outside its
                      // range gives a date, but not that one.
                      double unitSeconds = 31'556'952.0;
                      if (field == UCAL_DATE)
                          unitSeconds = 86'400.0;
                      else if (field == UCAL_WEEK_OF_YEAR)
                          unitSeconds = 604'800.0;
                      else if (field == UCAL_MONTH)
                          unitSeconds = 2'629'746.0;
                      std::optional<Date> bound;
                      // The estimate is made before the calendar is asked: 99999999 years is about
                      // 3.2e15 seconds, far past the earliest date, so `adding` is skipped and the
                      // bound falls to that date below. A count too big for readInt64 takes the
                      // same path.
                      if (count && parse.now() - static_cast<double>(*count) * unitSeconds >
                                       kEarliestCalendarDate)
                          bound = parse.adding(parse.now(), field, -*count);
                      // Beyond what the calendar can count back to (or wrapped past it): the
                      // earliest date it has, which is still older than the chip says.
                      if (!bound || *bound > parse.now() || *bound < kEarliestCalendarDate)
                          bound = kEarliestCalendarDate;
                      query.modifiedBefore = bound;
                      query.chips.push_back("Modified: older than " + c[1] + " " + c[2]);
                  });

    // Absolute dates.
    for (const char* word : {"after", "before"}) {
        // Each word has its own pass, so a phrase may hold both: "after 2024-01-01 before
        // 2024-02-01" fills one bound in each. Running after the relative dates, a pass replaces
        // only its own bound of such a range.
        std::string pattern =
            std::string("\\b(?:modified\\s+)?") + word + "\\s+(\\d{4}-\\d{2}-\\d{2})\\b";
        parse.consume(pattern.c_str(), [&](const Captures& c) {
            auto day = parse.readDay(asciiDigits(c[1]));
            if (!day) {
                // An impossible date moves to the end of the free text.
                parse.append(" " + c[0]);
                // consume still cuts out the original stretch after this return, so the appended
                // copy is the only one left.
                return;
            }
            if (std::string(word) == "after")
                query.modifiedAfter = day;
            else
                query.modifiedBefore = day;
            query.chips.push_back(std::string("Modified ") + word + ": " + c[1]);
        });
    }

    // Download source.
    parse.consume("\\b(?:source:|from\\s+)([a-zA-Z0-9][a-zA-Z0-9.\\-]*\\.[a-zA-Z]{2,}|google "
                  "drive|gmail|slack|github|chatgpt|figma|notion|dropbox|canva|whatsapp|"
                  "pinterest|twitter|claude|instagram|x)\\b",
                  [&](const Captures& c) {
                      // Service names are matched in lower case, so "from GitHub" becomes
                      // github.com. A dotted name that is not in the table stays as it was typed.
                      std::string key = unicode::lowercased(c[1]);
                      query.source = c[1];
                      for (const auto& [alias, domain] : kServiceDomains)
                          if (alias == key)
                              query.source = domain;
                      auto origin = DownloadOrigin::from("https://" + *query.source);
                      // The chip falls back to the typed words when no origin can be made from the
                      // source.
                      query.chips.push_back("From: " + (origin ? origin->name : c[1]));
                  });

    // Stop words, only once a filter was recognised, and only in lower case.
    if (query.kind || !query.chips.empty())
        parse.replaceAll("\\b(?:find|show|me|files|all|about|with|and)\\b", 0);

    // Joining the words with single spaces closes the gaps that the cuts have left.
    std::string text;
    for (const auto& word : searchWords(parse.remaining())) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    query.text = text;
    // A phrase made up of filters alone leaves the text empty and gets no text chip.
    if (!text.empty())
        query.chips.push_back("Text: " + text);
    return query;
}

} // namespace tamrel
