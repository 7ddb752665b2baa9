#pragma once

#include "cleanup/CleanupReceipt.h"

#include <QString>
#include <optional>
#include <string>

namespace tamrel {

// What a cleanup run's receipt tells the user: how many items went to the Trash and, for a run
// that stopped early, why, in words rather than the system's error names.
struct CleanupRunMessages {
    std::optional<QString> notice; // "2 items moved to Trash. …"; none when nothing moved
    std::optional<QString> error;  // why the run stopped; none when it completed

    bool operator==(const CleanupRunMessages&) const = default;
};

CleanupRunMessages cleanupRunMessages(const CleanupReceipt& receipt);

// Why the run of `receipt` stopped, in words: a run that moved nothing says so instead of counting
// zero moves, a system error about a path becomes a sentence that names the path, and every
// sentence ends before the next begins. Worded from the receipt's stop data; a receipt from an
// older journal, which has none, shows its error as it was written. Empty for a completed run.
QString cleanupStopText(const CleanupReceipt& receipt);

} // namespace tamrel
