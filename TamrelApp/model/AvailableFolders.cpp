/*
 * Decides whether a path lies under an available connected folder, using a set of standardized
 * roots built once.
 */
#include "model/AvailableFolders.h"

#include "common/Paths.h"

namespace tamrel {

AvailableFolders::AvailableFolders(const std::vector<FolderGrant>& roots) {
    for (const auto& grant : roots)
        if (grant.available)
            paths_.insert(paths::standardize(grant.path));
}

bool AvailableFolders::admits(const std::string& rootPath, const std::string& path) const {
    const std::string root = paths::standardize(rootPath);
    // With only /data/docs available, root /data/docs admits /data/docs/a.txt. Root /data/docs/sub
    // is refused, since the root itself must be in the set.
    return paths_.contains(root) && paths::isSameOrInside(paths::standardize(path), root);
}

bool AvailableFolders::admits(const FileRecord& record) const {
    return admits(record.rootPath, record.path);
}

bool AvailableFolders::admits(const LibraryRecord& record) const {
    return admits(record.rootPath.str(), record.path);
}

// Builds the set anew on each call; for many records keep one AvailableFolders.
bool isUnderAvailableFolder(const FileRecord& record, const std::vector<FolderGrant>& roots) {
    return AvailableFolders(roots).admits(record);
}

bool isUnderAvailableFolder(const LibraryRecord& record, const std::vector<FolderGrant>& roots) {
    return AvailableFolders(roots).admits(record);
}

} // namespace tamrel
