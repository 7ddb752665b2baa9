#include "common/SystemFolders.h"

namespace tamrel::system_folders {

namespace {

// True when `path` equals `folder` or lies below it.
bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

bool contains(std::string_view path) {
    for (std::string_view folder : kFolders)
        if (isAtOrBelow(path, folder))
            return true;
    return path.starts_with("/lib");
}

} // namespace tamrel::system_folders
