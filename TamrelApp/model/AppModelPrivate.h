#pragma once

// Helpers shared by the source files of AppModel; not part of its interface.

#include "common/Cancelled.h"
#include "index/IndexStore.h"
#include "model/AppModel.h"
#include "model/Background.h"

#include <QString>
#include <stop_token>
#include <string_view>

namespace tamrel {

// Once Tamrel quits, work on the index that has not begun never does: it ends with Cancelled.
template <typename Work> auto AppModel::onStore(Work work) {
    return onBackground(
        *platform_.executor, BackgroundExecutor::Priority::userInitiated,
        [store = store_, work = std::move(work), quit = indexWorkStop_.get_token()]() mutable {
            throwIfCancelled(quit);
            return work(*store);
        });
}

template <typename Work> auto AppModel::onReader(Work work) {
    return onBackground(
        *platform_.executor, BackgroundExecutor::Priority::userInitiated,
        [reader = reader_, work = std::move(work), quit = indexWorkStop_.get_token()]() mutable {
            throwIfCancelled(quit);
            return work(*reader);
        });
}

// A stop token triggered by either of two others, for as long as the object lives: a caller's
// and Tamrel's quit.
class EitherStop {
public:
    EitherStop(const std::stop_token& first, const std::stop_token& second)
        : first_(first, Forward{&source_}), second_(second, Forward{&source_}) {}
    std::stop_token token() const { return source_.get_token(); }

private:
    struct Forward {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    std::stop_source source_;
    std::stop_callback<Forward> first_;
    std::stop_callback<Forward> second_;
};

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
