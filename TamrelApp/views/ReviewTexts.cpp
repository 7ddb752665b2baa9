/*
 * Sorts a plan into one of three review kinds and holds the wording for each. The kind that
 * reviewKind derives from the plan's items is what reviewKindName turns into a plain text name and
 * reviewTexts into the explanation, note and button label. The functions keep no state, so they
 * can be called in any order.
 */
#include "views/ReviewTexts.h"

#include <algorithm>

namespace tamrel {

ReviewKind reviewKind(const ActionPlan& plan) {
    // The empty check is needed because std::all_of is true for an empty range: without it a plan
    // with no items would count as trash.
    const auto all = [&](FileOperation operation) {
        return !plan.items.empty() && std::all_of(plan.items.begin(), plan.items.end(),
                                                  [&](const PlannedFileAction& item) {
                                                      return item.operation == operation;
                                                  });
    };
    // One differing item is enough to fail a test: two trash items and one rename fail both and
    // fall through to general.
    if (all(FileOperation::trash))
        return ReviewKind::trash;
    if (all(FileOperation::rename))
        return ReviewKind::rename;
    return ReviewKind::general;
}

QString reviewKindName(ReviewKind kind) {
    switch (kind) {
    case ReviewKind::trash:
        return QStringLiteral("trash");
    case ReviewKind::rename:
        return QStringLiteral("rename");
    case ReviewKind::general:
        break;
    }
    return QStringLiteral("general");
}

ReviewTexts reviewTexts(ReviewKind kind) {
    switch (kind) {
    case ReviewKind::trash:
        // The strings fill ReviewTexts in field order: explanation, note, confirmLabel. All three
        // are QString, so swapping two would still compile.
        return {QStringLiteral("Check the files below. Only this selection will move to Trash."),
                QStringLiteral("Tamrel checks each file again before moving it. You can restore "
                               "files from Files until you empty Trash."),
                QStringLiteral("Move to Trash")};
    case ReviewKind::rename:
        return {QStringLiteral(
                    "Check the current and new names below. Your file stays in the same folder."),
                QStringLiteral("Tamrel checks the file again before renaming it. You can undo the "
                               "rename if the old name is still available."),
                QStringLiteral("Rename file")};
    case ReviewKind::general:
        break;
    }
    return {QStringLiteral("Check the changes below before continuing."),
            QStringLiteral("Tamrel checks each file again before making changes. You can restore "
                           "files from Files until you empty Trash."),
            QStringLiteral("Apply changes")};
}

QString selectedCountText(std::size_t itemCount) {
    return QString::number(itemCount) +
           (itemCount == 1 ? QStringLiteral(" file selected") : QStringLiteral(" files selected"));
}

} // namespace tamrel
