#pragma once

#include "model/FolderAccess.h"

namespace tamrel {

// Folder access on Linux. A bookmark is the UTF-8 JSON {"path","device","inode"} of the folder;
// it resolves while the path is a directory, to the folder's own path (links resolved), and is
// stale when the directory there is no longer the same one (other device or inode) or was reached
// through a link. Access needs no grant on Linux: starting always succeeds.
class PosixFolderAccess final : public FolderAccess {
public:
    std::string makeBookmark(const std::string& path) override;
    std::optional<Resolved> resolveBookmark(const std::string& bookmark) override;
    bool startAccessing(const std::string& path) override;
    void stopAccessing(const std::string& path) override;
    bool isReadable(const std::string& path) override;
    std::optional<std::string> homeDirectory() override;
};

} // namespace tamrel
