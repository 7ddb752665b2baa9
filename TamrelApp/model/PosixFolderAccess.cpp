/*
 * Remembers a folder as a small JSON text holding its path, device and inode, and later turns that
 * text back into a folder path. Resolving goes by the path; the two numbers only tell whether the
 * same directory is still there, and a mismatch marks the result stale instead of failing it.
 */
#include "model/PosixFolderAccess.h"

#include "common/Json.h"
#include "common/Paths.h"
#include "common/SystemError.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {

std::string PosixFolderAccess::makeBookmark(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a folder is accepted and the numbers stored are those of
    // its target.
    if (::stat(path.c_str(), &status) != 0)
        throwErrno(path);
    if (!S_ISDIR(status.st_mode))
        throwSystemError(path, ENOTDIR);
    const Json json{{"path", path},
                    {"device", static_cast<std::uint64_t>(status.st_dev)},
                    {"inode", static_cast<std::uint64_t>(status.st_ino)}};
    return json.dump();
}

std::optional<FolderAccess::Resolved>
PosixFolderAccess::resolveBookmark(const std::string& bookmark) {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    try {
        const Json json = Json::parse(bookmark);
        path = json.at("path").get<std::string>();
        device = json.at("device").get<std::uint64_t>();
        // The handler covers text that doesn't parse as well as missing or mistyped fields.
        inode = json.at("inode").get<std::uint64_t>();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    // Emptiness is tested first because front() on an empty string is undefined.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    // A folder kept by the path of a link to it is the folder the link points to, kept anew by
    // its own path.
    const std::string standardized = paths::standardize(path);
    const std::string folder = paths::resolveSymlinks(standardized);
    // A folder deleted and recreated at the same path usually has a new inode: it still resolves,
    // but as stale.
    const bool stale = static_cast<std::uint64_t>(status.st_dev) != device ||
                       static_cast<std::uint64_t>(status.st_ino) != inode || folder != standardized;
    return Resolved{folder, stale};
}

// Access needs no grant here, so starting always succeeds and stopping does nothing.
bool PosixFolderAccess::startAccessing(const std::string&) {
    return true;
}

void PosixFolderAccess::stopAccessing(const std::string&) {}

bool PosixFolderAccess::isReadable(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string> PosixFolderAccess::homeDirectory() {
    try {
        return paths::homeDirectory();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace tamrel
