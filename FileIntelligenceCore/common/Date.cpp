/*
 * Keeps dates as seconds since the Unix epoch in a double and converts them to and from ISO 8601
 * text. Formatting writes UTC with at most milliseconds, while parsing also takes other offsets
 * and brings them back to UTC. A separate monotonic reading serves for measuring elapsed time.
 */
#include "common/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>

namespace tamrel {

Date currentDate() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Setting the wall clock does not shift this value, but its starting point is arbitrary: compare
// it only with other readings of this function.
double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string iso8601(Date date) {
    // Floor keeps the fraction non-negative before 1970 too: -0.25 becomes second -1 plus 750 ms.
    double whole = std::floor(date);
    auto millis = static_cast<int>(std::lround((date - whole) * 1000.0));
    // Rounding can reach a full second: 5.9996 gives 1000 ms, which carries to second 6 without a
    // fraction.
    if (millis == 1000) {
        whole += 1;
        millis = 0;
    }
    time_t seconds = static_cast<time_t>(whole);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    std::size_t length = strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string text(buffer, length);
    if (millis != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", millis);
        text += fraction;
    }
    return text + "Z";
}

std::optional<Date> parseIso8601(const std::string& text) {
    static const std::regex pattern(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?$)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    tm fields{};
    fields.tm_year = std::stoi(match[1]) - 1900;
    fields.tm_mon = std::stoi(match[2]) - 1;
    fields.tm_mday = std::stoi(match[3]);
    // A date alone means midnight, and a time without a zone is taken as UTC.
    if (match[4].matched) {
        fields.tm_hour = std::stoi(match[4]);
        fields.tm_min = std::stoi(match[5]);
        if (match[6].matched)
            fields.tm_sec = std::stoi(match[6]);
    }
    if (fields.tm_mon > 11 || fields.tm_mday < 1 || fields.tm_mday > 31 || fields.tm_hour > 23 ||
        fields.tm_min > 59 || fields.tm_sec > 60)
        return std::nullopt;
    double result = static_cast<double>(timegm(&fields));
    if (match[7].matched)
        result += std::stod(match[7]);
    if (match[8].matched && match[8] != "Z") {
        std::string zone = match[8];
        int sign = zone[0] == '-' ? -1 : 1;
        std::string digits;
        for (char c : zone)
            if (c >= '0' && c <= '9')
                digits += c;
        // Without the colon, "+02:00" and "+0200" both give 7200; subtracting it turns 12:00+02:00
        // into 10:00 UTC.
        int offset = std::stoi(digits.substr(0, 2)) * 3600 + std::stoi(digits.substr(2, 2)) * 60;
        result -= sign * offset;
    }
    return result;
}

} // namespace tamrel
