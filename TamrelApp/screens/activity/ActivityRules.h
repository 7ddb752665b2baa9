#pragma once

#include "actions/ActionReceipt.h"
#include "index/LibraryList.h"
#include "index/LibraryRecord.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <string>

namespace tamrel {

// The files a typed plan would cover, by the model's own rule: the library's files named by the
// multi-selection, in library order; when it names none, the focused file alone.
std::vector<LibraryRecord> agentSelectedFiles(const LibraryList& files,
                                              const std::set<std::string>& selectedIDs,
                                              const std::optional<LibraryRecord>& focused);

// The paths the plan card lists: at most the first five.
QStringList agentListedPaths(const std::vector<LibraryRecord>& selected);

// "Create plan" needs an instruction with more than white space and at least one file.
bool agentCanCreatePlan(const QString& instruction, std::size_t selectedCount);

// "3 files · 12 May 2026, 10:30", the date in the user's locale.
QString receiptDetail(const ActionReceipt& receipt);
// "Recovery completed" once undone, else what undo checks.
QString receiptRecovery(const ActionReceipt& receipt);
// One line per entry: "<original> → <current>".
QStringList receiptAffectedPaths(const ActionReceipt& receipt);

} // namespace tamrel
