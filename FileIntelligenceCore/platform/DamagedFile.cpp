/*
 * Reads the program's own files under a size limit and renames a damaged one so that a new file
 * can take its place. Reading turns a wrong kind of item or an excessive size into
 * DamagedFileError and lets other system errors through. The move pairs a search for a free name
 * with a rename that refuses to replace.
 */
#include "platform/DamagedFile.h"

#include "common/Paths.h"
#include "platform/NoReplaceRename.h"

#include <cstdint>
#include <sys/stat.h>
#include <system_error>

namespace tamrel {

namespace {

// lstat looks at the link itself, so a dangling link also counts as taken.
bool damagedNameTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// With attempt 3, "notes.db" gives "notes-damaged-3.db", and "notes", which has no extension,
// gives "notes-damaged-3".
std::string damagedCandidate(const std::string& name, int attempt) {
    const std::string extension = paths::extension(name);
    const std::string stem =
        extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    const std::string suffix = extension.empty() ? "" : "." + extension;
    return stem + "-damaged" + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + suffix;
}

} // namespace

std::string damagedFileName(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& companions) {
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = damagedCandidate(name, attempt);
        bool free = !damagedNameTaken(paths::join(folder, candidate));
        // A single leftover companion, such as "index-damaged.sqlite-wal", rules the candidate out
        // even when the name itself is unused.
        for (const std::string& companion : companions)
            free = free && !damagedNameTaken(paths::join(folder, candidate + companion));
        if (free)
            return candidate;
    }
}

std::string readOwnFile(const std::string& path, std::size_t maximumSize) {
    struct stat info {};
    // A failed lstat is not judged here; readFile then meets the path itself.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            throw DamagedFileError(path + " is not a regular file.");
        if (static_cast<std::uint64_t>(info.st_size) > maximumSize)
            throw DamagedFileError(path + " is larger than any file Tamrel writes there.");
    }
    try {
        return readFile(path, maximumSize);
    } catch (const std::system_error& error) {
        // Replaced between the look and the read.
        if (error.code() == std::errc::invalid_argument)
            throw DamagedFileError(path + " is not a regular file.");
        if (error.code() == std::errc::file_too_large)
            throw DamagedFileError(path + " is larger than any file Tamrel writes there.");
        throw;
    }
}

std::string keepDamagedFileAside(const std::string& path) {
    const std::string folder = paths::parent(path);
    const std::string name = paths::lastComponent(path);
    // Another process may take the free name first; the no-replace move then tries the next.
    for (int tries = 0;; ++tries) {
        const std::string aside = damagedFileName(folder, name);
        try {
            renameNoReplace(path, paths::join(folder, aside));
            return aside;
        } catch (const std::system_error& error) {
            // Only a name taken in the meantime is worth another search; other errors, and the
            // 101st lost race, go to the caller.
            if (error.code() != std::errc::file_exists || tries >= 100)
                throw;
        }
    }
}

} // namespace tamrel
