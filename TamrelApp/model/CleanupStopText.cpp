#include "model/CleanupStopText.h"

#include "cleanup/CleanupActionError.h"
#include "common/SystemError.h"

#include <array>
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
        return std::nullopt;
    }
}

constexpr std::array kStopErrors = {EACCES,  EPERM, ENOENT, EROFS,        ENOSPC, EDQUOT, EBUSY,
                                    ETXTBSY, EIO,   EXDEV,  ENAMETOOLONG, ELOOP,  EEXIST};

bool stopEndsSentence(const QString& text) {
    return text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?') ||
           text.endsWith(u'\u2026');
}

} // namespace

QString cleanupFailureSentence(const std::string& reason) {
    // "<path>: <the system's name of the error>", as platform errors describe themselves.
    for (const int number : kStopErrors) {
        const std::string tail = ": " + errorText(number);
        if (reason.size() > tail.size() && reason.ends_with(tail))
            if (auto sentence =
                    stopErrorSentence(number, reason.substr(0, reason.size() - tail.size())))
                return *sentence;
    }
    QString text = QString::fromStdString(reason).trimmed();
    if (!text.isEmpty() && !stopEndsSentence(text))
        text += u'.';
    return text;
}

QString cleanupStopText(std::size_t moved, const std::string& error) {
    const std::string prefix = "Stopped after " + std::to_string(moved) + " completed " +
                               (moved == 1 ? "move" : "moves") + ". ";
    const std::string restore = cleanup_text::restoreFromTrash;
    const std::string unsaved = cleanup_text::recoveryNotSaved;
    std::string reason = error;
    if (!reason.starts_with(prefix))
        return QString::fromStdString(error);
    reason.erase(0, prefix.size());
    const bool historyUnsaved = reason.ends_with(unsaved);
    if (historyUnsaved)
        reason.erase(reason.size() - unsaved.size());
    if (!reason.ends_with(restore))
        return QString::fromStdString(error);
    reason.erase(reason.size() - restore.size());

    QString text = moved == 0 ? QStringLiteral("Nothing was moved to the Trash. ")
                              : QString::fromStdString(prefix);
    text += cleanupFailureSentence(reason);
    if (moved > 0)
        text += QString::fromStdString(restore);
    if (historyUnsaved)
        text += QString::fromStdString(unsaved);
    return text;
}

CleanupRunMessages cleanupRunMessages(const CleanupReceipt& receipt) {
    const std::size_t moved = receipt.entries.size();
    CleanupRunMessages messages;
    if (receipt.error)
        messages.error = cleanupStopText(moved, *receipt.error);
    // A run that stopped before its first move says so in its error; "0 items moved" adds nothing.
    if (moved > 0 || !receipt.error)
        messages.notice =
            QString::number(moved) +
            (moved == 1 ? QStringLiteral(" item moved") : QStringLiteral(" items moved")) +
            QStringLiteral(" to Trash. Space stays occupied until Trash is emptied.");
    return messages;
}

} // namespace tamrel
