#pragma once

#include "model/FolderGrant.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace tamrel {

// The identity of the Quick Search panel's search: a new key starts a new search. It changes with
// the text, with every republish of the library and with the connected folders' order, paths or
// availability.
struct QuickSearchRefreshKey {
    QString query;
    quint64 revision = 0;
    std::vector<QString> scopes; // per connected folder, in order: "<path>:true" or "<path>:false"

    static QuickSearchRefreshKey make(const QString& query, quint64 revision,
                                      const std::vector<FolderGrant>& roots);

    bool operator==(const QuickSearchRefreshKey&) const = default;
};

} // namespace tamrel
