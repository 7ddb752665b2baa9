// Planning and the file checks of FileActionService: nothing here changes a file.

#include "actions/ActionError.h"
#include "actions/ActionMessages.h"
#include "actions/FileActionService.h"
#include "common/Digest.h"
#include "common/Encoding.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/SystemFolders.h"
#include "common/Unicode.h"
#include "common/UniqueFd.h"
#include "index/IndexingPolicy.h"
#include "platform/FileTimes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unordered_set>

namespace tamrel {

namespace msg = action_messages;

namespace {

constexpr std::size_t kMaximumNameBytes = 255;

[[noreturn]] void refuse(const std::string& sentence) {
    throw ActionError::invalid(sentence);
}

Date modificationDate(const struct stat& info) {
    return dateFromFileTime(info.st_mtim);
}

bool sameModification(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// True when nothing is at `path` because a folder on its way, or the item itself, is gone.
bool isGone(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool somethingExistsAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// True when a scalar of the text is a control or format character (Cc, Cf).
bool containsControlCharacter(std::string_view text) {
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, length, scalar);
        if (scalar < 0)
            return true;
        auto type = u_charType(scalar);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
            return true;
    }
    return false;
}

// The destination of a rename of `sourcePath` to `newName`, or the refusal.
std::string renameDestination(const std::string& sourcePath,
                              const std::optional<std::string>& newName) {
    if (!newName || !unicode::isValidUtf8(*newName))
        refuse(msg::kBadName);
    const std::string name = unicode::trimmed(*newName);
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find(':') != std::string::npos || name.find('\0') != std::string::npos ||
        name.front() == '.')
        refuse(msg::kBadName);
    // Said apart: a long name breaks none of the rules the general sentence names.
    if (name.size() > kMaximumNameBytes)
        refuse(msg::kNameTooLong);
    if (containsControlCharacter(name))
        refuse(msg::kControlCharacter);
    std::string destination = paths::join(paths::parent(sourcePath), name);
    if (somethingExistsAt(destination))
        refuse(msg::kNameTakenPrefix + destination + msg::kNameTakenSuffix);
    return destination;
}

std::string planTitle(FileOperation operation, std::size_t count) {
    if (operation == FileOperation::rename)
        return msg::kRenameTitle;
    return msg::kTrashTitlePrefix + std::to_string(count) + (count == 1 ? " file" : " files") +
           " to Trash";
}

} // namespace

void FileActionService::validateContainment(const std::string& path,
                                            const std::vector<std::string>& roots) {
    if (!unicode::isValidUtf8(path))
        refuse(msg::kNotUtf8);
    // A path that runs through a symbolic link resolves to something else. A former path whose
    // file is gone is resolved through its longest existing prefix, so a folder on the way that
    // became a link is still seen.
    const std::string standardized = paths::standardize(path);
    const std::string resolved = paths::resolveSymlinks(path);
    if (standardized != resolved)
        refuse(msg::kOutsideFolders);
    bool contained = false;
    for (const std::string& root : roots) {
        const std::string resolvedRoot = paths::resolveSymlinks(root);
        if (resolvedRoot == "/")
            continue; // "/" with "/" appended is a prefix of nothing
        if (resolved.starts_with(resolvedRoot + "/")) {
            contained = true;
            break;
        }
    }
    if (!contained)
        refuse(msg::kOutsideFolders);
    if (system_folders::contains(resolved))
        refuse(msg::kProtected);
    // Applications are removed only through the cleanup's review of unused applications.
    if (paths::isInside(
            resolved, paths::join(paths::resolveSymlinks(paths::homeDirectory()), "Applications")))
        refuse(msg::kProtected);
    // The path's own components, as given: hidden names, "." and "..".
    std::string_view rest = path;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (component.empty())
            continue;
        if (component.front() == '.')
            refuse(msg::kProtected);
    }
}

void FileActionService::validate(const std::string& path, const std::vector<std::string>& roots) {
    // A connected folder deleted from disk is no longer an authorized folder; its files are
    // refused for what they are, gone, instead of as files outside the connected folders.
    const bool insideRoots = std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
        return paths::isInside(paths::standardize(path), paths::standardize(root));
    });
    if (!insideRoots && unicode::isValidUtf8(path) && isGone(path))
        refuse(msg::kNoLongerExists);
    validateContainment(path, roots);
    if (!IndexingPolicy::isAvailableLocally(path))
        refuse(msg::kNotLocal);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throwErrno(path);
    if (!S_ISREG(info.st_mode))
        refuse(msg::kNotRegular);
}

FileSnapshot FileActionService::snapshot(const std::string& path) {
    if (!IndexingPolicy::isAvailableLocally(path))
        refuse(msg::kSnapshotUnavailable);
    struct stat first {};
    if (::lstat(path.c_str(), &first) != 0)
        throwErrno(path);
    if (!S_ISREG(first.st_mode))
        refuse(msg::kSnapshotNotRegular);
    // Non-blocking, so an item swapped for a pipe after the check cannot hang the read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        throwErrno(path);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        throwErrno(path);
    if (!S_ISREG(opened.st_mode) || opened.st_ino != first.st_ino || opened.st_dev != first.st_dev)
        refuse(msg::kChangedWhileRead);
    const std::string digest = hex(sha256OfFile(fd.get(), path));
    struct stat second {};
    if (::lstat(path.c_str(), &second) != 0)
        throwErrno(path);
    if (second.st_size != first.st_size || !sameModification(first, second))
        refuse(msg::kChangedWhileRead);
    return FileSnapshot{static_cast<std::uint64_t>(first.st_size), modificationDate(first),
                        static_cast<std::uint64_t>(first.st_ino),
                        static_cast<std::uint64_t>(first.st_dev), digest};
}

ActionPlan FileActionService::plan(const std::vector<FileRecord>& files, FileOperation operation,
                                   const std::optional<std::string>& newName,
                                   const std::vector<std::string>& roots,
                                   const std::vector<FileRecord>& keepers) {
    std::lock_guard lock(mutex_);
    if (files.empty() || files.size() > kMaximumFiles)
        refuse(msg::kFileCount);
    if (operation == FileOperation::rename && files.size() != 1)
        refuse(msg::kRenameOne);

    std::vector<RetainedFile> retained;
    for (const FileRecord& keeper : keepers) {
        validate(keeper.path, roots);
        FileSnapshot kept = snapshot(keeper.path);
        if (!keeper.sha256 || *keeper.sha256 != kept.digest)
            refuse(msg::kKeeperChanged);
        retained.push_back({keeper.path, std::move(kept)});
    }
    for (const FileRecord& keeper : keepers)
        for (const FileRecord& file : files)
            if (keeper.path == file.path)
                refuse(msg::kKeeperAlsoMoved);

    std::vector<PlannedFileAction> items;
    std::unordered_set<std::string> seen;
    for (const FileRecord& file : files) {
        if (!seen.insert(file.path).second)
            continue;
        validate(file.path, roots);
        FileSnapshot current = snapshot(file.path);
        if (file.sha256 && *file.sha256 != current.digest)
            refuse(msg::kFileChangedSinceAnalysis + file.path);
        if (!retained.empty()) {
            bool verified = false;
            for (const RetainedFile& kept : retained)
                verified = verified || kept.snapshot.digest == current.digest;
            if (!verified)
                refuse(msg::kNoRetainedCopy);
        }
        PlannedFileAction item{file.path, std::nullopt, operation, std::move(current)};
        if (operation == FileOperation::rename)
            item.destinationPath = renameDestination(file.path, newName);
        items.push_back(std::move(item));
    }

    ActionPlan result;
    result.id = newUuid();
    result.title = planTitle(operation, items.size());
    result.items = std::move(items);
    result.explanation = msg::kExplanation;
    result.createdAt = clock_.now();
    result.monotonicCreatedAt = clock_.monotonic();
    result.retainedFiles = std::move(retained);
    return result;
}

} // namespace tamrel
