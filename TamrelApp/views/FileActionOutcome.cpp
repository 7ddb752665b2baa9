#include "views/FileActionOutcome.h"

#include "actions/ActionJournal.h"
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
    const std::size_t moved = receipt.entries.size();
    const QString movedLine =
        QStringLiteral("Moved ") +
        DisplayFormat::countOf(static_cast<std::int64_t>(moved), QStringLiteral("file"),
                               QStringLiteral("files")) +
        QStringLiteral(" to the Trash");
    if (!receipt.error)
        return movedLine;
    // A run that stopped says what stayed and why, as its receipt does.
    const std::optional<std::size_t> planned = trashReceiptPlannedCount(receipt);
    QString stayed = QStringLiteral("The other files were not moved");
    if (planned && *planned > moved) {
        const std::size_t left = *planned - moved;
        stayed = DisplayFormat::countOf(static_cast<std::int64_t>(left), QStringLiteral("file"),
                                        QStringLiteral("files")) +
                 (left == 1 ? QStringLiteral(" was not moved") : QStringLiteral(" were not moved"));
    }
    const QString reason = QString::fromStdString(stoppedReceiptReason(*receipt.error));
    if (moved == 0)
        return stayed + QStringLiteral(" to the Trash: ") + reason;
    return movedLine + QStringLiteral(". ") + stayed + QStringLiteral(": ") + reason;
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
