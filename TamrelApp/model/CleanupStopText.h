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

// The stop message of a receipt with `moved` entries, made readable: a run that moved nothing
// says so instead of counting zero moves, a system error about a path ("<path>: Operation not
// permitted") becomes a sentence that names the path, and every sentence ends before the next
// begins. A text of another form is returned as it is.
QString cleanupStopText(std::size_t moved, const std::string& error);

// One failure's description as a sentence: a system error about a path in words, anything else
// ending in a full stop.
QString cleanupFailureSentence(const std::string& reason);

} // namespace tamrel
