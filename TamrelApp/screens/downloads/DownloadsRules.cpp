/*
 * Chooses which download sources get a card or a place in the picker, and words the extensions,
 * counts and kinds the Downloads screen shows. The functions keep no state of their own. The two
 * that pick groups return positions in the caller's vector, so a result is good only for that same
 * list in that same order.
 */
#include "screens/downloads/DownloadsRules.h"

#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel::downloads {

namespace {

constexpr std::size_t kFeaturedCount = 4;

// Bars a group from an automatic card only: featuredGroups still adds such a group when it is the
// selected one.
bool isFeaturedService(const DownloadGroup& group) {
    return group.id != kUnknownId && group.symbol != "globe";
}

} // namespace

std::vector<std::size_t> featuredGroups(const std::vector<DownloadGroup>& groups,
                                        std::string_view selection) {
    std::vector<std::size_t> featured;
    for (std::size_t at = 0; at < groups.size() && featured.size() < kFeaturedCount; ++at)
        if (isFeaturedService(groups[at]))
            featured.push_back(at);
    // The selected source must have a card even past the limit. With cards at 0, 1, 2 and 5 and
    // the selection at 7, position 5 is dropped and the result is 0, 1, 2, 7. With fewer than four
    // cards it is simply appended, and an id that no group has changes nothing.
    for (std::size_t at = 0; at < groups.size(); ++at) {
        if (groups[at].id != selection)
            continue;
        if (std::find(featured.begin(), featured.end(), at) != featured.end())
            break;
        if (featured.size() == kFeaturedCount)
            featured.pop_back();
        featured.push_back(at);
        break;
    }
    return featured;
}

std::vector<std::size_t> matchingSources(const std::vector<DownloadGroup>& groups,
                                         const QString& query) {
    std::vector<std::size_t> matches;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        const DownloadGroup& group = groups[at];
        if (query.isEmpty() ||
            QString::fromStdString(group.name).contains(query, Qt::CaseInsensitive) ||
            QString::fromStdString(group.id).contains(query, Qt::CaseInsensitive))
            matches.push_back(at);
    }
    return matches;
}

QString tileExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searching the name alone keeps a dot in a folder out of it: "v1.2/readme" has no extension.
    // A leading dot does not count either, so ".profile" gives nothing.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return QString::fromUtf8(name.substr(dot + 1)).toUpper();
}

QString fileCountText(std::int64_t count) {
    return DisplayFormat::integer(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString spokenFileCount(std::int64_t count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString spokenFile(const QString& name, const QString& source, const QString& size,
                   const QString& date) {
    QStringList parts{name};
    if (!source.isEmpty())
        parts << source;
    parts << size << date;
    return parts.join(QStringLiteral(", "));
}

const std::vector<FileKind>& menuKinds() {
    static const std::vector<FileKind> kinds = {FileKind::image,   FileKind::video,
                                                FileKind::audio,   FileKind::document,
                                                FileKind::archive, FileKind::application};
    return kinds;
}

QString kindMenuTitle(std::optional<FileKind> kind) {
    if (!kind)
        return QStringLiteral("All types");
    // The first letter is raised only when there is one, since indexing an empty string is out of
    // range.
    QString raw = QString::fromUtf8(rawValue(*kind));
    if (!raw.isEmpty())
        raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace tamrel::downloads
