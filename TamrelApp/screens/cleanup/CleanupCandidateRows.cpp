/*
 * Turns the filtered candidates of the cleanup workspace into display rows for QML. The
 * constructor binds role names to row fields, read() builds a complete new set of rows and hands
 * it to the base model, and firstSelected() searches the rows stored last. Nothing here follows
 * the workspace by itself, so the owner must call read() after a change.
 */
#include "screens/cleanup/CleanupCandidateRows.h"

#include "kit/DisplayFormat.h"
#include "model/CleanupModel.h"
#include "screens/cleanup/CleanupScreenTexts.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace tamrel {

namespace {

enum CleanupCandidateRole {
    candidatePathRole = Qt::UserRole + 1,
    candidateNameRole,
    candidateFolderRole,
    candidateReasonRole,
    candidateSizeRole,
    candidateDateRole,
    candidateSymbolRole,
    candidateReviewOnlyRole,
    candidateSelectedRole,
    candidateLastRole,
};

QString cleanupRowSymbol(CleanupCategory category) {
    switch (category) {
    case CleanupCategory::oldScreenshots:
        return QStringLiteral("photo");
    case CleanupCategory::unusedApps:
        return QStringLiteral("app");
    case CleanupCategory::cachesAndLogs:
        return QStringLiteral("doc.badge.gearshape");
    default:
        return QStringLiteral("doc");
    }
}

QString cleanupShortDate(Date seconds) {
    return DisplayFormat::abbreviatedDate(seconds);
}

} // namespace

// The role names are what QML delegates bind to, so renaming one here breaks them without a
// compile error. The path stands apart at the end of the table because it identifies a candidate,
// also in the workspace's selection.
CleanupCandidateRows::CleanupCandidateRows(QObject* parent)
    : RowListModel(
          RowTable<Row>{
              {
                  {candidatePathRole, "path", [](const Row& row) { return row.path; }},
                  {candidateNameRole, "name", [](const Row& row) { return row.name; }},
                  {candidateFolderRole, "folder", [](const Row& row) { return row.folder; }},
                  {candidateReasonRole, "reason", [](const Row& row) { return row.reason; }},
                  {candidateSizeRole, "sizeText", [](const Row& row) { return row.sizeText; }},
                  {candidateDateRole, "dateText", [](const Row& row) { return row.dateText; }},
                  {candidateSymbolRole, "symbol", [](const Row& row) { return row.symbol; }},
                  {candidateReviewOnlyRole, "reviewOnly",
                   [](const Row& row) { return row.reviewOnly; }},
                  {candidateSelectedRole, "selected", [](const Row& row) { return row.selected; }},
                  {candidateLastRole, "last", [](const Row& row) { return row.last; }},
              },
              candidateNameRole,
              [](const Row& row) { return row.path; },
          },
          parent) {}

void CleanupCandidateRows::read(const CleanupModel* cleanup) {
    std::vector<Row> rows;
    if (cleanup) {
        const auto& filtered = cleanup->filteredCandidates();
        // The limit is signed, so it is raised to at least 0 before the cast; a limit of -1 would
        // otherwise become a huge unsigned number and show everything. With 250 filtered
        // candidates a limit of 100 gives 100 rows, and a limit of 300 gives 250.
        const std::size_t shown = std::min<std::size_t>(
            filtered.size(),
            static_cast<std::size_t>(std::max<std::int64_t>(0, cleanup->visibleLimit())));
        rows.reserve(shown);
        for (std::size_t index = 0; index < shown; ++index) {
            const CleanupCandidate& candidate = filtered[index];
            const std::string_view why = reason(candidate.category);
            // The values follow the order of Row's fields, and neighbouring strings swapped by
            // mistake would still compile. A review-only reason replaces the category's general
            // one. `last` marks the end of the rows shown, not of all candidates: with 100 of 250
            // shown it is row 99, and it moves when the limit grows.
            rows.push_back({
                QString::fromStdString(candidate.path),
                QString::fromStdString(candidate.name),
                cleanupFolderName(candidate.path),
                candidate.reviewOnlyReason
                    ? QString::fromStdString(*candidate.reviewOnlyReason)
                    : QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())),
                DisplayFormat::byteCount(candidate.size),
                candidate.lastUsedAt
                    ? QStringLiteral("Last opened ") + cleanupShortDate(*candidate.lastUsedAt)
                    : cleanupShortDate(candidate.modifiedAt),
                cleanupRowSymbol(candidate.category),
                candidate.reviewOnlyReason.has_value(),
                cleanup->selectedIDs().contains(candidate.path),
                index + 1 == shown,
            });
        }
    }
    // Without a workspace this stores an empty set, which clears rows left from an earlier one.
    update(std::move(rows));
}

// Answers from the rows of the last read(), not from the workspace, so a selected candidate beyond
// the visible limit is not found.
int CleanupCandidateRows::firstSelected() const {
    const std::vector<Row>& shown = rows<Row>();
    const auto found =
        std::find_if(shown.begin(), shown.end(), [](const Row& row) { return row.selected; });
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
}

} // namespace tamrel

#include "moc_CleanupCandidateRows.cpp"
