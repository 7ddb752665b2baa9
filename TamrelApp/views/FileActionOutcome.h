#pragma once

#include "actions/ActionReceipt.h"

#include <QString>
#include <optional>
#include <string>

namespace tamrel {

// What an executed plan did, in the one line a list of files tells it with: "Moved 2 files to the
// Trash", or "Renamed to “Plan.pdf”" with the new name as written. A Trash that stopped says too
// how many files were not moved and why ("Moved 11 files to the Trash. 19 files were not moved:
// The disk that holds Tamrel’s data is full."). Empty when a rename changed nothing (its failure
// is told as an error).
QString fileActionOutcome(const ActionReceipt& receipt);

// The outcome line of a list of files, the same wherever a Trash or a Rename is offered: it tells
// what the plan reviewed from the list did once its receipt comes, or another outcome of the page
// (a project renamed, a search saved), and gives way to any later action's receipt and to a new
// search, so it never tells an older outcome as the newest.
class FileActionOutcomeLine {
public:
    // A review opens from the list; `newest` is the newest receipt until its plan runs.
    void reviewOpening(const ActionReceipt* newest);
    // The receipts changed: answers whether the line is to be told (shown anew, or gone).
    bool follow(const ActionReceipt* newest);
    // The list shows something else (a new search): answers whether the line went.
    bool clear();
    // Another outcome of the page, `newest` the newest receipt as it came: told anew.
    void tell(const QString& text, const ActionReceipt* newest);

    const QString& text() const { return text_; }

private:
    // The newest receipt as a review started from the list; its plan's receipt follows it.
    std::optional<std::string> receiptBeforeReview_;
    // The receipt `text_` tells of; a newer one takes the line away.
    std::string shownReceipt_;
    QString text_;
};

} // namespace tamrel
