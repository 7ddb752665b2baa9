/*
 * Turns cleanup values into the words and figures on screen: card captions, storage use, path
 * names, selection and receipt lines, and review warnings. The category faces are one constant
 * table, and the other functions work from their arguments. cleanupFolderName() cuts a path and
 * leaves the naming to cleanupLastComponent().
 */
#include "screens/cleanup/CleanupScreenTexts.h"

#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel {

const std::array<CleanupCategoryFace, 6>& cleanupCategoryFaces() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The age and size rules are only wording here; nothing in this table applies them.
    static const std::array<CleanupCategoryFace, 6> faces = {{
        {CleanupCategory::largeFiles, "externaldrive", "At least 100 MB", "files", "file"},
        {CleanupCategory::oldDownloads, "arrow.down.circle", "Older than 90 days", "files", "file"},
        {CleanupCategory::oldScreenshots, "camera.viewfinder", "Older than 30 days", "files",
         "file"},
        {CleanupCategory::installers, "shippingbox", "Older than 30 days", "files", "file"},
        {CleanupCategory::unusedApps, "app.dashed", "Not opened in 90 days", "apps", "app"},
        {CleanupCategory::cachesAndLogs, "sparkles", "Older than 7 days", "files", "file"},
    }};
    return faces;
}

CleanupCardFigures cleanupCardFigures(const CleanupCategoryFace& face,
                                      std::optional<CleanupCategorySummary> summary, bool hasReport,
                                      const QLocale& locale) {
    const QString rule = QString::fromUtf8(face.rule);
    // The dash keeps "not scanned yet" apart from a scan that found nothing, which shows a size
    // and count of zero.
    if (!hasReport)
        return {QStringLiteral("\u2014"), rule};
    const CleanupCategorySummary figures = summary.value_or(CleanupCategorySummary{});
    return {DisplayFormat::byteCount(figures.bytes, locale),
            DisplayFormat::countOf(figures.count, QString::fromUtf8(face.nounForOne),
                                   QString::fromUtf8(face.noun), locale) +
                QStringLiteral(" \u00b7 ") + rule};
}

CleanupStorageUse cleanupStorageUse(const CleanupVolume& volume) {
    CleanupStorageUse use;
    // More available than total would give a negative figure: a total of 100 with 120 available
    // counts as 0 used.
    use.used = std::max<std::int64_t>(0, volume.total - volume.available);
    // A zero total keeps the fraction at 0 and avoids the division. The clamp matters when
    // available is negative: -10 of 100 gives 110 used, and the bar stops at 1.
    if (volume.total > 0)
        use.fraction =
            std::clamp(static_cast<double>(use.used) / static_cast<double>(volume.total), 0.0, 1.0);
    return use;
}

QString cleanupLastComponent(const std::string& path) {
    std::string trimmed = path;
    // Trailing slashes would leave an empty last component, so "/a/b//" is cut to "/a/b" and gives
    // "b". The size check keeps the root itself as "/".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return QString::fromStdString(trimmed);
    // The root is answered here because the text after its only slash is empty.
    if (trimmed == "/")
        return QStringLiteral("/");
    return QString::fromStdString(trimmed.substr(slash + 1));
}

QString cleanupFolderName(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/a" has its only slash at 0 and gives "/", as does a path without a slash. "/x/a" is cut to
    // "/x" and gives "x".
    if (slash == std::string::npos || slash == 0)
        return QStringLiteral("/");
    return cleanupLastComponent(path.substr(0, slash));
}

QString cleanupSelectionText(std::size_t count, std::int64_t bytes, const QLocale& locale) {
    return DisplayFormat::integer(static_cast<std::int64_t>(count), locale) +
           QStringLiteral(" selected \u00b7 ") + DisplayFormat::byteCount(bytes, locale);
}

QString cleanupReceiptHeader(std::size_t entries) {
    return QString::number(entries) +
           (entries == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" moved to Trash");
}

QString cleanupConfirmLabel(std::size_t items) {
    return QStringLiteral("Move ") + QString::number(items) + QStringLiteral(" to Trash");
}

QString cleanupReviewWarnings(const CleanupPlan& plan) {
    const auto has = [&](CleanupCategory category) {
        return std::ranges::any_of(
            plan.items, [&](const CleanupPlannedItem& item) { return item.category == category; });
    };
    // Each caution appears at most once however many items call for it, and with neither category
    // present the join gives an empty string.
    QStringList warnings;
    if (has(CleanupCategory::unusedApps))
        warnings << cleanup_screen_text::kAppsWarning;
    if (has(CleanupCategory::cachesAndLogs))
        warnings << cleanup_screen_text::kCachesWarning;
    return warnings.join(QStringLiteral("\n\n"));
}

QString cleanupSectionTitle(std::optional<CleanupCategory> category) {
    if (!category)
        return cleanup_screen_text::kAllItems;
    // The length is passed along, so the title's bytes need no terminating null.
    return QString::fromUtf8(title(*category).data(),
                             static_cast<qsizetype>(title(*category).size()));
}

} // namespace tamrel
