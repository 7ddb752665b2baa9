/*
 * Puts a cleanup receipt into words for the user. `cleanupRunMessages` counts the receipt's
 * entries for the notice and takes the error from `cleanupStopText`, which joins an opening, the
 * reason as a sentence and any closing advice. The reason comes from a table of system errors
 * where one fits, otherwise from the stop's own text. The pieces are joined as they are, so the
 * spaces between them belong to the pieces.
 */
#include "model/CleanupStopText.h"

#include "cleanup/CleanupActionError.h"

#include <cerrno>

namespace tamrel {

namespace {

QString stopQuoted(const std::string& path) {
    return QStringLiteral("\u201c") + QString::fromStdString(path) + QStringLiteral("\u201d");
}

// The system's errors that a move to the Trash meets, as sentences about the path they name.
std::optional<QString> stopErrorSentence(int number, const std::string& path) {
    const QString quoted = stopQuoted(path);
    switch (number) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Tamrel is not allowed to change ") + quoted + QStringLiteral(".");
    case ENOENT:
        return quoted + QStringLiteral(" no longer exists.");
    case EROFS:
        return quoted + QStringLiteral(" is on a disk that cannot be changed.");
    case ENOSPC:
        return QStringLiteral("The disk that holds ") + quoted + QStringLiteral(" is full.");
    case EDQUOT:
        return QStringLiteral("Your storage allowance on the disk that holds ") + quoted +
               QStringLiteral(" is used up.");
    case EBUSY:
    case ETXTBSY:
        return quoted + QStringLiteral(" is in use.");
    case EIO:
        return QStringLiteral("The disk could not read or write ") + quoted + QStringLiteral(".");
    case EXDEV:
        return quoted + QStringLiteral(" is on a disk without a Trash of its own.");
    case EEXIST:
        return QStringLiteral("Something already exists at ") + quoted + QStringLiteral(".");
    case ENAMETOOLONG:
        return QStringLiteral("The path ") + quoted +
               QStringLiteral(" is longer than the system allows.");
    case ELOOP:
        return quoted + QStringLiteral(" is a symbolic link, which Tamrel does not follow.");
    default:
        // Having no sentence sends `stopReasonSentence` back to the stop's own text, so an
        // unlisted error is still shown.
        return std::nullopt;
    }
}

// Empty text gives false, so the caller tests for it first; otherwise an empty reason would turn
// into a lone full stop.
bool stopEndsSentence(const QString& text) {
    return text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?') ||
           text.endsWith(u'\u2026');
}

// A stop's reason as a sentence: a system error about a path in words, anything else ending in
// a full stop.
QString stopReasonSentence(const CleanupStop& stop) {
    // Both parts are needed: zero means no system error, and without a context there is no path to
    // name.
    if (stop.errorNumber != 0 && !stop.context.empty())
        if (auto sentence = stopErrorSentence(stop.errorNumber, stop.context))
            return *sentence;
    // Context "/a/b" with reason "Move failed" becomes "/a/b: Move failed." Trimming comes before
    // the look at the last character, since a trailing space would hide a full stop that is
    // already there.
    QString text = QString::fromStdString(stop.context.empty() ? stop.reason
                                                               : stop.context + ": " + stop.reason)
                       .trimmed();
    if (!text.isEmpty() && !stopEndsSentence(text))
        text += u'.';
    return text;
}

} // namespace

QString cleanupStopText(const CleanupReceipt& receipt) {
    if (!receipt.error)
        return {};
    if (!receipt.stop)
        return QString::fromStdString(*receipt.error);
    const std::size_t moved = receipt.entries.size();
    QString text = moved == 0
                       ? QStringLiteral("Nothing was moved to the Trash. ")
                       : QStringLiteral("Stopped after %1 completed %2. ")
                             .arg(moved)
                             .arg(moved == 1 ? QStringLiteral("move") : QStringLiteral("moves"));
    text += stopReasonSentence(*receipt.stop);
    if (moved > 0)
        text += QString::fromUtf8(cleanup_text::restoreFromTrash);
    if (receipt.stop->historyUnsaved)
        text += QString::fromUtf8(cleanup_text::recoveryNotSaved);
    return text;
}

// Both messages can be set: two entries and an error give a notice of 2 items beside the stop
// text. A completed run without entries still gets a notice, which then counts 0 items.
CleanupRunMessages cleanupRunMessages(const CleanupReceipt& receipt) {
    const std::size_t moved = receipt.entries.size();
    CleanupRunMessages messages;
    if (receipt.error)
        messages.error = cleanupStopText(receipt);
    // A run that stopped before its first move says so in its error; "0 items moved" adds nothing.
    if (moved > 0 || !receipt.error)
        messages.notice =
            QString::number(moved) +
            (moved == 1 ? QStringLiteral(" item moved") : QStringLiteral(" items moved")) +
            QStringLiteral(" to Trash. Space stays occupied until Trash is emptied.");
    return messages;
}

} // namespace tamrel
