/*
 * Turns settings state into the short texts and values its pages show. The functions keep no state
 * and depend only on their arguments, so call order is free except in one chain: the list built by
 * libraryCleanupRoots has the shape cleanupScopeLabel describes.
 */
#include "screens/settings/SettingsRules.h"

#include "kit/DisplayFormat.h"
#include "model/CleanupWorkspaceRules.h"

#include <QDir>
#include <algorithm>

namespace tamrel {

// Indexing wins over paused: with both true the line still reports the check.
QString libraryUpdatesStatus(bool indexing, bool paused) {
    if (indexing)
        return QStringLiteral("Checking your files\u2026");
    if (paused)
        return QStringLiteral("Updates paused");
    return QStringLiteral("Ready for changes");
}

std::int64_t shownRows(std::int64_t total, std::int64_t limit) {
    return std::min(std::max<std::int64_t>(total, 0), std::max<std::int64_t>(limit, 0));
}

QString showingCountText(std::int64_t shown, std::int64_t total, const QString& noun) {
    // The three-argument arg() fills all places in one pass, so a percent sign in the noun is
    // never taken for a place.
    return QStringLiteral("Showing %1 of %2 %3")
        .arg(DisplayFormat::integer(shown), DisplayFormat::integer(total), noun);
}

QString scanNoticesTitle(std::int64_t count) {
    return QStringLiteral("Scan notices (%1)").arg(count);
}

QString folderDisplayName(const QString& path) {
    QString trimmed = path;
    // Stops at one character so that "/" survives; an empty path falls through and comes back
    // empty.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const auto slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmed.size() == 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}

std::optional<int> choicePosition(const QStringList& values, const QString& value) {
    const auto at = values.indexOf(value);
    return at < 0 ? std::nullopt : std::optional<int>(static_cast<int>(at));
}

std::vector<QString> libraryCleanupRoots(const std::vector<std::pair<QString, bool>>& grants) {
    std::vector<QString> roots;
    for (const auto& [path, available] : grants)
        if (available && !path.isEmpty())
            roots.push_back(QDir::cleanPath(path));
    // Sorting puts a parent before its subfolders, so one pass over the kept roots finds nesting,
    // and it makes duplicates adjacent for unique().
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::vector<QString> outermost;
    for (const QString& root : roots) {
        // All kept roots are checked, not just the last: "/a", "/a-b", "/a/b" sort in that order,
        // and "/a/b" lies in "/a". The added slash keeps "/a-b" from counting as inside "/a"; "/"
        // needs its own test because "//" would match no cleaned path.
        const bool nested =
            std::any_of(outermost.begin(), outermost.end(), [&](const QString& kept) {
                return kept == QLatin1String("/") || root.startsWith(kept + QLatin1Char('/'));
            });
        if (!nested)
            outermost.push_back(root);
    }
    return outermost;
}

QString cleanupScopeLabel(const std::vector<QString>& roots) {
    if (roots.empty())
        return QStringLiteral("Connect your computer once. Library and cleanup update together.");
    if (roots.size() >= 2)
        return QStringLiteral("%1 connected folders \u00b7 updates automatically")
            .arg(roots.size());
    if (roots.front() == QLatin1String("/"))
        return QString::fromUtf8(cleanup_workspace_text::kWholeDisk);
    return roots.front();
}

} // namespace tamrel
