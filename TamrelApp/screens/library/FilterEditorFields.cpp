/*
 * Converts between a search text and the fields of the filter editor. Going in, fromQuery() lets
 * the query parser read the text and spreads the result over the fields; going out, query() writes
 * the fields as phrases for that parser. Sizes need the most care: they are checked as a double
 * but rounded on their decimal digits, so the text written names a whole number of bytes. Dates
 * are local calendar days.
 */
#include "screens/library/FilterEditorFields.h"

#include "common/Unicode.h"
#include "index/FileKind.h"
#include "index/QueryParser.h"

#include <QDateTime>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <vector>

namespace tamrel {

namespace {

// The number must take up the whole text: "5 MB" and " 5" give nothing, and neither does "1e999",
// which overflows a double.
std::optional<double> readNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1); // from_chars takes no plus sign; the C syntax does
        // from_chars accepts a minus sign, so without this check "+-5" would pass as -5.
        if (digits.empty() || digits.front() == '+' || digits.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::general);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Powers of ten for decimal units. Any other unit counts as MB.
int unitExponent(std::string_view unit) {
    if (unit == "GB")
        return 9;
    if (unit == "KB")
        return 3;
    return 6;
}

// The typed decimal number as digits and a power of ten: value = digits × 10^exponent.
struct Decimal {
    // After readDecimal() this has no leading zeros, and an empty string stands for zero.
    std::string digits;
    long long exponent = 0;
};

// "1.25" becomes digits 125 with exponent -2, and "0.50e1" becomes digits 50 with exponent -1. The
// sign is skipped, because roundedSize() has refused negative numbers by then.
std::optional<Decimal> readDecimal(std::string_view text) {
    Decimal decimal;
    std::size_t index = 0;
    if (index < text.size() && (text[index] == '+' || text[index] == '-'))
        ++index;
    bool point = false;
    for (; index < text.size(); ++index) {
        const char c = text[index];
        if (c >= '0' && c <= '9') {
            decimal.digits += c;
            if (point)
                --decimal.exponent;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (index < text.size()) {
        if (text[index] != 'e' && text[index] != 'E')
            return std::nullopt;
        long long exponent = 0;
        std::string_view rest = text.substr(index + 1);
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
        if (error != std::errc() || end != rest.data() + rest.size())
            return std::nullopt;
        decimal.exponent += exponent;
    }
    const std::size_t firstDigit = decimal.digits.find_first_not_of('0');
    decimal.digits = firstDigit == std::string::npos ? "" : decimal.digits.substr(firstDigit);
    return decimal;
}

QDate localDay(Date date) {
    // Rounds down, not towards zero, so that an instant a fraction of a millisecond before 1970
    // stays on the earlier side.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date * 1000.0)))
        .toLocalTime()
        .date();
}

bool isStartOfLocalDay(Date date) {
    const QDate day = localDay(date);
    // Asks Qt for the day's start because some days do not begin at 00:00 where clocks change at
    // midnight.
    const QDateTime start = day.startOfDay();
    return static_cast<double>(start.toMSecsSinceEpoch()) == date * 1000.0;
}

QString fieldDayText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

namespace filtereditor {

bool isValidSize(std::string_view minimum) {
    if (minimum.empty())
        return true;
    const std::optional<double> value = readNumber(minimum);
    // from_chars also reads "inf" and "nan", which the finite check refuses.
    return value && std::isfinite(*value) && *value >= 0 && *value <= 1'000'000;
}

// Works on digit strings all the way. "9.9999" KB is 99999 with exponent -4, so the shift is -1:
// 9999 bytes remain, the dropped 9 raises them to 10000, and the result is "10". "0.0005" KB drops
// its only digit, is raised from 0 to 1 byte and gives "0.001".
std::optional<std::string> roundedSize(std::string_view minimum, std::string_view unit) {
    if (minimum.empty() || !isValidSize(minimum))
        return std::nullopt;
    const std::optional<Decimal> decimal = readDecimal(minimum);
    if (!decimal)
        return std::nullopt;
    const int exponent = unitExponent(unit);
    // Bytes = digits × 10^(exponent + decimal exponent), raised to the next whole byte.
    const long long shift = decimal->exponent + exponent;
    std::string bytesDigits;
    // Zero is settled first, since the exponent typed after a zero says nothing about its size.
    if (decimal->digits.empty()) {
        bytesDigits = "0";
    } else if (shift >= 0) {
        // The upper limit of 1,000,000 keeps this short: the typed exponent is at most 6 and the
        // unit's at most 9, so at most 15 zeros are added.
        bytesDigits = decimal->digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        const auto dropped = static_cast<std::size_t>(-shift);
        bytesDigits = dropped >= decimal->digits.size()
                          ? std::string("0")
                          : decimal->digits.substr(0, decimal->digits.size() - dropped);
        const std::string droppedDigits =
            dropped >= decimal->digits.size()
                ? decimal->digits
                : decimal->digits.substr(decimal->digits.size() - dropped);
        // Dropped zeros lose nothing, so "1.2340" KB stays at 1234 bytes.
        if (droppedDigits.find_first_not_of('0') != std::string::npos) {
            // Add one to the decimal digits.
            int index = static_cast<int>(bytesDigits.size()) - 1;
            // Trailing nines turn to zeros as the carry moves left; if it runs off the front, a
            // new leading 1 is put there.
            while (index >= 0 && bytesDigits[static_cast<std::size_t>(index)] == '9')
                bytesDigits[static_cast<std::size_t>(index--)] = '0';
            if (index < 0)
                bytesDigits.insert(bytesDigits.begin(), '1');
            else
                ++bytesDigits[static_cast<std::size_t>(index)];
        }
    }
    // Back to the unit: put the decimal point `exponent` digits from the right.
    if (bytesDigits.size() <= static_cast<std::size_t>(exponent))
        bytesDigits.insert(0, static_cast<std::size_t>(exponent) + 1 - bytesDigits.size(), '0');
    // The zeros added above ensure at least one digit before the point: 1 byte in MB is 0000001,
    // split into 0 and 000001.
    std::string whole =
        bytesDigits.substr(0, bytesDigits.size() - static_cast<std::size_t>(exponent));
    std::string fraction = bytesDigits.substr(whole.size());
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

std::string megabytesText(std::int64_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1'000'000.0;
    char buffer[400];
    // Below 0.0001 MB, that is under 100 bytes, the text switches to scientific form. The editor
    // can read that back: "1e-06" is digit 1 with exponent -6, which is 1 byte in MB.
    if (megabytes == 0 || std::fabs(megabytes) >= 0.0001) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, megabytes, std::chars_format::fixed);
        std::string text(buffer, result.ptr);
        if (text.find('.') == std::string::npos)
            text += ".0";
        return text;
    }
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, megabytes, std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

} // namespace filtereditor

void FilterEditorFields::clearFilters() {
    kind.clear();
    minimum.clear();
    source.clear();
    useAfter = false;
    useBefore = false;
}

FilterEditorFields FilterEditorFields::fromQuery(const std::string& query, Date now) {
    const SearchQuery parsed = QueryParser::parse(query, now);
    FilterEditorFields fields;
    fields.text = parsed.text;
    // Screenshots win over a parsed kind, as the field holds one value.
    if (parsed.screenshotsOnly)
        fields.kind = "screenshots";
    else if (parsed.kind)
        fields.kind = std::string(rawValue(*parsed.kind));
    if (parsed.minimumSize) {
        // The unit typed in the query is not kept: a minimum of 5000 bytes shows as 0.005 MB.
        fields.minimum = filtereditor::megabytesText(*parsed.minimumSize);
        fields.sizeUnit = "MB";
    }
    fields.source = parsed.source.value_or(std::string());
    fields.useAfter = parsed.modifiedAfter.has_value();
    fields.useBefore = parsed.modifiedBefore.has_value();
    // Filled in even when the bound is off, so that switching it on starts from today.
    fields.after = localDay(parsed.modifiedAfter.value_or(now));
    const Date before = parsed.modifiedBefore.value_or(now);
    // A bound at the start of 10 March gives 10 March, while one at 15:00 that day gives 11 March.
    fields.before = localDay(before);
    // The end day is exclusive: a bound inside a day ("past week" ends now) must keep that day.
    if (parsed.modifiedBefore && !isStartOfLocalDay(before))
        fields.before = fields.before.addDays(1);
    return fields;
}

// Joins the parts in a fixed order: the words "tax" with kind "pdf" and minimum "5.0" MB give "tax
// type:pdf at least 5 MB". A size that does not validate is left out.
std::string FilterEditorFields::query() const {
    std::vector<std::string> parts;
    parts.push_back(text);
    if (!kind.empty())
        parts.push_back(kind == "screenshots" ? kind : "type:" + kind);
    if (const std::optional<std::string> size = filtereditor::roundedSize(minimum, sizeUnit))
        parts.push_back("at least " + *size + " " + sizeUnit);
    if (!source.empty())
        parts.push_back("source:" + unicode::trimmed(source));
    if (useAfter)
        parts.push_back("after " + fieldDayText(after).toStdString());
    if (useBefore)
        parts.push_back("before " + fieldDayText(before).toStdString());
    std::string result;
    for (const std::string& part : parts) {
        // Without this, empty words would put a space at the front.
        if (part.empty())
            continue;
        if (!result.empty())
            result += ' ';
        result += part;
    }
    return result;
}

} // namespace tamrel
