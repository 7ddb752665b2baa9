#pragma once

#include "index/FileRecord.h"
#include "index/LibraryRecord.h"
#include "model/FolderGrant.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace tamrel {

// The connected folders that are available, for asking whether a record lies under one of them.
// The Quick Search answer and the actions on its rows ask the same question here, so a record the
// search lists is never refused by the action that follows.
class AvailableFolders {
public:
    explicit AvailableFolders(const std::vector<FolderGrant>& roots);

    // True when the record's stored root, standardized, is an available connected folder and the
    // record's path lies in that folder.
    bool admits(const FileRecord& record) const;
    bool admits(const LibraryRecord& record) const;
    bool admits(const std::string& rootPath, const std::string& path) const;

private:
    std::unordered_set<std::string> paths_;
};

// One-off forms of AvailableFolders::admits.
bool isUnderAvailableFolder(const FileRecord& record, const std::vector<FolderGrant>& roots);
bool isUnderAvailableFolder(const LibraryRecord& record, const std::vector<FolderGrant>& roots);

} // namespace tamrel
