#include "views/FileActionOutcome.h"

#include "actions/ActionMessages.h"
#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel {

QString fileActionOutcome(const ActionReceipt& receipt) {
    const auto renamed =
        std::find_if(receipt.entries.begin(), receipt.entries.end(), [](const ActionEntry& entry) {
            return entry.operation == FileOperation::rename;
        });
    if (renamed != receipt.entries.end()) {
        const QString path = QString::fromStdString(renamed->currentPath);
        return QStringLiteral("Renamed to \u201c") + path.mid(path.lastIndexOf(u'/') + 1) +
               QStringLiteral("\u201d");
    }
    // A plan is of one operation: a receipt without entries is a rename only by its title.
    if (receipt.entries.empty() && receipt.title == action_messages::kRenameTitle)
        return {};
    return QStringLiteral("Moved ") +
           DisplayFormat::countOf(static_cast<std::int64_t>(receipt.entries.size()),
                                  QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(" to the Trash");
}

void FileActionOutcomeLine::reviewOpening(const ActionReceipt* newest) {
    receiptBeforeReview_ = newest ? newest->id : std::string();
}

bool FileActionOutcomeLine::follow(const ActionReceipt* newest) {
    if (!receiptBeforeReview_) {
        // An action from elsewhere (the activity screen, an undo) is the newest outcome now.
        return newest && newest->id != shownReceipt_ && clear();
    }
    if (!newest || newest->id == *receiptBeforeReview_)
        return false;
    receiptBeforeReview_.reset();
    shownReceipt_ = newest->id;
    // Told anew even when the sentence repeats (a second file renamed to the same name).
    text_ = fileActionOutcome(*newest);
    return true;
}

void FileActionOutcomeLine::tell(const QString& text, const ActionReceipt* newest) {
    receiptBeforeReview_.reset();
    shownReceipt_ = newest ? newest->id : std::string();
    text_ = text;
}

bool FileActionOutcomeLine::clear() {
    if (text_.isEmpty())
        return false;
    text_.clear();
    return true;
}

} // namespace tamrel
