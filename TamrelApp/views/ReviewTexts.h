#pragma once

#include "actions/ActionPlan.h"

#include <QString>
#include <cstddef>

namespace tamrel {

// What a plan does as a whole, judged by its items alone.
enum class ReviewKind { trash, rename, general };

struct ReviewTexts {
    QString explanation; // under the plan's title
    QString note;        // above the buttons
    QString confirmLabel;
};

inline const QString kReviewTitle = QStringLiteral("Review selected files");
inline const QString kVaultOriginalNote = QStringLiteral(
    "The Vault copy is encrypted. These originals will remain unencrypted in Trash. Other copies "
    "and backups stay outside the Vault.");
inline const QString kKeepThisCopy = QStringLiteral("Keep this copy");
inline const QString kRenameRow = QStringLiteral("Rename");
inline const QString kTrashRow = QStringLiteral("Move to Trash");

ReviewKind reviewKind(const ActionPlan& plan);
QString reviewKindName(ReviewKind kind);
ReviewTexts reviewTexts(ReviewKind kind);
// "1 file selected", "0 files selected": the items only, never the kept copies.
QString selectedCountText(std::size_t itemCount);

} // namespace tamrel
