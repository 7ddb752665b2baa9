/*
 * Judges a single change event in two stages: flags can settle it outright, otherwise the path is
 * measured against the deepest watched folder holding it. Nothing is stored between calls.
 */
#include "index/FileEventPolicy.h"

#include "common/Paths.h"
#include "index/IndexingPolicy.h"

#include <optional>
#include <utility>

namespace tamrel::FileEventPolicy {

namespace {

// True when `path` equals `folder` or lies below it.
bool contains(const std::string& folder, const std::string& path) {
    if (path == folder)
        return true;
    const std::string prefix = paths::rootPrefix(folder);
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string normalize(std::string_view path) {
    return paths::standardize(path);
}

bool requiresRescan(std::string_view path, std::uint32_t flags,
                    const std::vector<std::string>& watchedPaths) {
    // Tested before the history check, so 0x12 (history done plus user dropped) still rescans, as
    // 0x12 & 0xEE is 0x02.
    if ((flags & kRescanMask) != 0)
        return true;
    if (flags == EventFlag::historyDone)
        return false;

    const std::string event = normalize(path);
    std::optional<std::string> deepest;
    for (const std::string& watched : watchedPaths) {
        std::string folder = normalize(watched);
        // With "/a" and "/a/.b" both watched, "/a/.b/c" is judged from "/a/.b", so the hidden ".b"
        // does not rule it out.
        if (contains(folder, event) && (!deepest || folder.size() > deepest->size()))
            deepest = std::move(folder);
    }
    if (!deepest)
        return false;
    // Past this point the event is longer than the folder's prefix, which keeps the substr below
    // in range.
    if (event == *deepest)
        return true;

    const std::string rest = event.substr(paths::rootPrefix(*deepest).size());
    // These views point into `rest`, which must stay alive and unmodified.
    std::vector<std::string_view> components;
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        if (end > start)
            components.emplace_back(rest.data() + start, end - start);
        start = end + 1;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        std::string_view component = components[i];
        // "src/.gitignore" passes, but ".gitignore/x" falls through to the hidden-name test.
        if (component == ".gitignore" && i + 1 == components.size())
            continue;
        if (IndexingPolicy::isHiddenName(component) || IndexingPolicy::isExcludedName(component) ||
            IndexingPolicy::isSensitiveName(component))
            return false;
    }
    return true;
}

} // namespace tamrel::FileEventPolicy
