/*
 * Works out, from values passed in, what the agent and activity screen shows: the files a plan
 * covers, whether one can be created, and the text lines of a receipt. The functions keep no state
 * between calls.
 */
#include "screens/activity/ActivityRules.h"

#include "kit/DisplayFormat.h"

namespace tamrel {

namespace {
constexpr std::size_t kAgentListedPaths = 5;
} // namespace

std::vector<LibraryRecord> agentSelectedFiles(const LibraryList& files,
                                              const std::set<std::string>& selectedIDs,
                                              const std::optional<LibraryRecord>& focused) {
    std::vector<LibraryRecord> selected;
    if (!selectedIDs.empty())
        for (const auto& record : files)
            if (selectedIDs.contains(record.path))
                selected.push_back(record);
    // Also reached when the multi-selection is not empty but names no path in `files`. The focused
    // record is added without checking that `files` holds it.
    if (selected.empty() && focused)
        selected.push_back(*focused);
    return selected;
}

QStringList agentListedPaths(const std::vector<LibraryRecord>& selected) {
    QStringList listed;
    // Seven selected files give the paths at indexes 0 to 4; two give both, and none gives an
    // empty list.
    for (std::size_t index = 0; index < selected.size() && index < kAgentListedPaths; ++index)
        listed.append(QString::fromStdString(selected[index].path));
    return listed;
}

bool agentCanCreatePlan(const QString& instruction, std::size_t selectedCount) {
    return selectedCount > 0 && !instruction.trimmed().isEmpty();
}

QString receiptDetail(const ActionReceipt& receipt) {
    return DisplayFormat::countOf(static_cast<std::int64_t>(receipt.entries.size()),
                                  QStringLiteral("file"), QStringLiteral("files")) +
           QStringLiteral(" · ") + DisplayFormat::dateTime(receipt.date);
}

QString receiptRecovery(const ActionReceipt& receipt) {
    return receipt.undone
               ? QStringLiteral("Recovery completed")
               : QStringLiteral("Recovery checks original paths and refuses collisions.");
}

QStringList receiptAffectedPaths(const ActionReceipt& receipt) {
    QStringList lines;
    // Keeps the order of the receipt's entries; a receipt without entries gives an empty list.
    for (const auto& entry : receipt.entries)
        lines.append(QString::fromStdString(entry.originalPath) + QStringLiteral(" → ") +
                     QString::fromStdString(entry.currentPath));
    return lines;
}

} // namespace tamrel
