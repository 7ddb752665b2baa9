#pragma once

#include <optional>
#include <string>

namespace tamrel {

// A point in time: seconds since 1970-01-01 00:00:00 UTC. The index stores exactly this value, so
// a date read back from the database equals the one written.
using Date = double;

// Seconds between 1970-01-01 and 2001-01-01, the reference date of the JSON journals.
inline constexpr double kReferenceDateOffset = 978307200.0;

inline double secondsSinceReferenceDate(Date date) {
    return date - kReferenceDateOffset;
}
inline Date dateFromReferenceSeconds(double seconds) {
    return seconds + kReferenceDateOffset;
}

// The wall clock, with sub-second precision.
Date currentDate();

// Seconds on a clock that never goes back (CLOCK_MONOTONIC); only differences mean anything.
double monotonicSeconds();

// "2024-05-01T10:11:12Z", or with fractional seconds when the date has them
// ("2024-05-01T10:11:12.250Z"). Always UTC.
std::string iso8601(Date date);

// Parses "YYYY-MM-DDTHH:MM:SS[.fff](Z|±HH:MM)" or a bare "YYYY-MM-DD" (midnight UTC).
std::optional<Date> parseIso8601(const std::string& text);

} // namespace tamrel
