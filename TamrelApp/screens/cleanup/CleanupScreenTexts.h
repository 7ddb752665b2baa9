#pragma once

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupReceipt.h"
#include "model/CleanupModel.h"

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

// What the cleanup screen writes: every sentence of its own, and how its figures become text.
// Plain functions of the model's values, so each can be checked alone.

namespace tamrel {

namespace cleanup_screen_text {
inline const QString kHeading = QStringLiteral("A little more breathing room.");
inline const QString kSubtitle =
    QStringLiteral("Your connected folders update automatically. You choose what goes.");
inline const QString kOtherLocation = QStringLiteral("Other location");
inline const QString kRefresh = QStringLiteral("Refresh");
inline const QString kConnectComputer = QStringLiteral("Connect your computer");
inline const QString kStorageFallback = QStringLiteral("Computer storage");
inline const QString kStorageUnavailable = QStringLiteral("Storage information unavailable");
inline const QString kEmptyTitle = QStringLiteral("See what is taking up space.");
inline const QString kEmptyMessage = QStringLiteral(
    "Connect your computer once to fill your library and cleanup automatically. Tamrel reads "
    "names and sizes here; you choose what moves to Trash.");
inline const QString kReminder =
    QStringLiteral("Review first. Moves to Trash only. Large or old does not mean unnecessary.");
inline const QString kReading = QStringLiteral("Reading your storage\u2026");
inline const QString kScanComplete = QStringLiteral("Scan complete");
inline const QString kScanPartial = QStringLiteral("Scan finished with some items left out");
inline const QString kPartialNote = QStringLiteral(
    "Protected or unavailable items are left alone. Open Scan notes to see what wasn't checked.");
inline const QString kAllItems = QStringLiteral("Items to review");
inline const QString kSearchPlaceholder = QStringLiteral("Find a file or app\u2026");
inline const QString kUnusedAppsNote = QStringLiteral(
    "Your computer records when apps are opened. Apps with no recorded use date, recently "
    "updated apps and running apps are left out. Only connected Applications folders are "
    "checked.");
inline const QString kConnectAppsPrompt =
    QStringLiteral("Include the apps installed on this computer. Connect Applications once to "
                   "keep them up to date here.");
inline const QString kChecking = QStringLiteral("Checking your selection\u2026");
inline const QString kMoving = QStringLiteral("Moving selected items to Trash\u2026");
inline const QString kNothingTitle = QStringLiteral("Nothing here to review.");
inline const QString kNothingSearch = QStringLiteral("Try a different file or app name.");
inline const QString kNothingCategory =
    QStringLiteral("No cleanup suggestions in this category for your connected folders.");
inline const QString kFootnote = QStringLiteral("Estimated file sizes. Space is freed after you "
                                                "empty Trash. Some apps create cache files again.");
inline const QString kRestoreNote =
    QStringLiteral("You can restore these items from Files until you empty Trash.");
inline const QString kReviewHeading = QStringLiteral("Review your cleanup");
inline const QString kReviewExplanation = QStringLiteral(
    "Nothing moves until you confirm. Selected items go to Trash. Space is freed after you empty "
    "Trash.");
inline const QString kAppsWarning = QStringLiteral(
    "Only the selected apps are moved. Their settings, documents and other files stay where they "
    "are. Running or changed apps won't be moved.");
inline const QString kCachesWarning = QStringLiteral(
    "Close the related apps first. Apps may create these temporary files again. Logs can help "
    "diagnose problems.");
inline const QString kReviewNote = QStringLiteral(
    "Items are checked again before moving. You can restore them from Files until you empty "
    "Trash.");
} // namespace cleanup_screen_text

// One category card's fixed face.
struct CleanupCategoryFace {
    CleanupCategory category;
    const char* symbol;
    const char* rule;
    const char* noun;
    const char* nounForOne; // the noun after a count of one
};
const std::array<CleanupCategoryFace, 6>& cleanupCategoryFaces();

// The size and caption of a card: "—" and the rule before the first report; then the category's
// size and "<count> <noun> · <rule>" (a category without candidates counts zero).
struct CleanupCardFigures {
    QString value;
    QString caption;
    bool operator==(const CleanupCardFigures&) const = default;
};
CleanupCardFigures cleanupCardFigures(const CleanupCategoryFace& face,
                                      std::optional<CleanupCategorySummary> summary, bool hasReport,
                                      const QLocale& locale = QLocale());

// The storage bar: used bytes (never negative) and the filled share in [0, 1].
struct CleanupStorageUse {
    std::int64_t used = 0;
    double fraction = 0;
    bool operator==(const CleanupStorageUse&) const = default;
};
CleanupStorageUse cleanupStorageUse(const CleanupVolume& volume);

// The folder that holds `path` ("/" for an item directly under the root).
QString cleanupFolderName(const std::string& path);
// The last component of a path, or the text unchanged when it has no slash.
QString cleanupLastComponent(const std::string& path);

QString cleanupSelectionText(std::size_t count, std::int64_t bytes,
                             const QLocale& locale = QLocale());
QString cleanupReceiptHeader(std::size_t entries);
QString cleanupConfirmLabel(std::size_t items);
// The review's cautions for applications and for caches and logs, apps first.
QString cleanupReviewWarnings(const CleanupPlan& plan);
QString cleanupSectionTitle(std::optional<CleanupCategory> category);

} // namespace tamrel
