/*
 * Supplies the fixed wording that cleanupCardText() puts on the cleanup cards, for the states
 * before a report, with nothing found and with items found.
 */
#pragma once

#include <QString>

// The Home screen's texts that its C++ side composes.
namespace tamrel::home::texts {

inline QString scanning() {
    return QStringLiteral("Scanning…");
}
inline QString resultsAppearHere() {
    return QStringLiteral("Results appear here");
}
inline QString notConnected() {
    return QStringLiteral("Not connected");
}
inline QString connectToStart() {
    return QStringLiteral("Connect your computer to start");
}
inline QString allClear() {
    return QStringLiteral("All clear");
}
inline QString nothingToReview() {
    return QStringLiteral("Nothing to review");
}
// Starts with a space because it is appended directly to a formatted number.
inline QString itemsToReviewSuffix() {
    return QStringLiteral(" items to review");
}

} // namespace tamrel::home::texts
