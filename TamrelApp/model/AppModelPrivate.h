#pragma once

// Helpers shared by the source files of AppModel; not part of its interface.

#include "index/IndexStore.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include <QString>
#include <string_view>

namespace tamrel {

template <typename Work> auto AppModel::onStore(Work work) {
    return onBackground(
        *platform_.executor, BackgroundExecutor::Priority::userInitiated,
        [store = store_, work = std::move(work)]() mutable { return work(*store); });
}

template <typename Work> auto AppModel::onReader(Work work) {
    return onBackground(
        *platform_.executor, BackgroundExecutor::Priority::userInitiated,
        [reader = reader_, work = std::move(work)]() mutable { return work(*reader); });
}

// Whether `path` (standardized) may never be a connected folder: the root, system folders, the
// user's cache folder, hidden folders and anything inside them.
bool isRefusedFolder(const std::string& path);

inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The paths of the connected folders, in order.
inline std::vector<std::string> pathsOf(const std::vector<FolderGrant>& grants) {
    std::vector<std::string> paths;
    paths.reserve(grants.size());
    for (const auto& grant : grants)
        paths.push_back(grant.path);
    return paths;
}

} // namespace tamrel
