/*
 * Builds the value that decides whether the panel searches again, with one string per folder for
 * the default comparison.
 */
#include "screens/quicksearch/QuickSearchRefreshKey.h"

namespace tamrel {

QuickSearchRefreshKey QuickSearchRefreshKey::make(const QString& query, quint64 revision,
                                                  const std::vector<FolderGrant>& roots) {
    QuickSearchRefreshKey key{query, revision, {}};
    key.scopes.reserve(roots.size());
    // A folder at /a that becomes unavailable changes its entry from /a:true to /a:false.
    for (const auto& grant : roots)
        key.scopes.push_back(QString::fromStdString(grant.path) + (grant.available
                                                                       ? QStringLiteral(":true")
                                                                       : QStringLiteral(":false")));
    return key;
}

} // namespace tamrel
