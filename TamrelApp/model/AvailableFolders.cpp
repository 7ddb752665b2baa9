#include "model/AvailableFolders.h"

#include "common/Paths.h"

namespace tamrel {

AvailableFolders::AvailableFolders(const std::vector<FolderGrant>& roots) {
    for (const auto& grant : roots)
        if (grant.available)
            paths_.insert(paths::standardize(grant.path));
}

bool AvailableFolders::admits(const FileRecord& record) const {
    const std::string root = paths::standardize(record.rootPath);
    return paths_.contains(root) && paths::isSameOrInside(paths::standardize(record.path), root);
}

bool isUnderAvailableFolder(const FileRecord& record, const std::vector<FolderGrant>& roots) {
    return AvailableFolders(roots).admits(record);
}

} // namespace tamrel
