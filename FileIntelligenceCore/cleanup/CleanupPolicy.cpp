#include "cleanup/CleanupPolicy.h"

#include "cleanup/CleanupApplicationBundle.h"
#include "common/Paths.h"
#include "common/SystemFolders.h"
#include "common/Unicode.h"
#include "index/IndexingPolicy.h"
#include "index/ScreenshotRule.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace tamrel::CleanupPolicy {

namespace {

// Folders that are packages: their contents are one item, never judged file by file.
constexpr std::array<std::string_view, 1> kProtectedPackageExtensions = {"app"};

constexpr std::array<std::string_view, 4> kInstallerExtensions = {"dmg", "pkg", "deb", "rpm"};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// True when `text` lower-cased equals `lower` (itself lower case); without allocating for ASCII
// text, which is nearly every name.
bool lowercasedEquals(std::string_view text, std::string_view lower) {
    if (!isAscii(text))
        return unicode::lowercased(text) == lower;
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return unicode::asciiLower(a) == b; });
}

// Calls `visit(component, endOffset)` for every non-empty component of `path`.
template <typename Visit> bool anyComponent(std::string_view path, Visit visit) {
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start && visit(path.substr(start, end - start), end))
            return true;
        start = end + 1;
    }
    return false;
}

// The lower-cased extension of a component (the text after its last dot, if the dot is not the
// first character), without allocating when it is ASCII.
bool hasProtectedPackageExtension(std::string_view component) {
    const std::size_t dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = component.substr(dot + 1);
    if (!isAscii(component))
        return isProtectedPackageExtension(lowercasedExtension(component));
    return std::any_of(kProtectedPackageExtensions.begin(), kProtectedPackageExtensions.end(),
                       [&](std::string_view protectedExtension) {
                           return lowercasedEquals(extension, protectedExtension);
                       });
}

// paths::lastComponent, paths::parent and paths::extension without copying: the file rules run
// for every file a scan meets.
std::string_view lastComponentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return path;
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string_view extensionOf(std::string_view path) {
    const std::string_view name = lastComponentOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

bool isAtOrBefore(Date date, Date now, double age) {
    return date <= now - age;
}

} // namespace

std::string lowercasedExtension(std::string_view path) {
    return unicode::lowercased(extensionOf(path));
}

bool isProtectedPackageExtension(std::string_view lowercasedExtension) {
    return std::find(kProtectedPackageExtensions.begin(), kProtectedPackageExtensions.end(),
                     lowercasedExtension) != kProtectedPackageExtensions.end();
}

bool liesWithin(std::string_view path, std::string_view container) {
    if (container == "/")
        return path.starts_with("/");
    return path == container || (path.starts_with(container) && path.size() > container.size() &&
                                 path[container.size()] == '/');
}

bool protectedContains(std::string_view path, std::string_view container) {
    // Lower-casing maps an ASCII letter to itself or its lower case, whatever surrounds it: two
    // paths whose first names begin with different ASCII letters differ after it too.
    if (path.size() > 1 && container.size() > 1 && path[0] == '/' && container[0] == '/' &&
        static_cast<unsigned char>(path[1]) < 0x80 &&
        static_cast<unsigned char>(container[1]) < 0x80 &&
        unicode::asciiLower(path[1]) != unicode::asciiLower(container[1]))
        return false;
    if (!isAscii(path) || !isAscii(container))
        return liesWithin(unicode::lowercased(path), unicode::lowercased(container));
    if (container == "/")
        return path.starts_with("/");
    if (path.size() < container.size() ||
        (path.size() > container.size() && path[container.size()] != '/'))
        return false;
    return std::equal(container.begin(), container.end(), path.begin(), [](char a, char b) {
        return unicode::asciiLower(a) == unicode::asciiLower(b);
    });
}

bool isPrivateName(std::string_view name) {
    return lowercasedEquals(name, "vault") || IndexingPolicy::isSensitiveName(name);
}

bool hasPrivatelyNamedComponent(std::string_view path) {
    return anyComponent(
        path, [](std::string_view component, std::size_t) { return isPrivateName(component); });
}

bool hasHiddenComponent(std::string_view path, std::span<const std::string> notHidden) {
    // Most paths have no name that begins with a dot at all.
    if (!path.starts_with('.') && path.find("/.") == std::string_view::npos)
        return false;
    // Length of the leading part whose names may begin with a dot: the part that is, or leads
    // to, a cache root.
    std::size_t exempt = 0;
    for (const std::string& root : notHidden) {
        if (liesWithin(path, root))
            exempt = std::max(exempt, root.size());
        else if (liesWithin(root, path))
            exempt = std::max(exempt, path.size());
    }
    return anyComponent(path, [&](std::string_view component, std::size_t end) {
        return component.front() == '.' && end > exempt;
    });
}

bool hasPrivateComponent(std::string_view path, std::span<const std::string> notHidden) {
    return hasHiddenComponent(path, notHidden) || hasPrivatelyNamedComponent(path);
}

bool isInSystemFolder(std::string_view path) {
    return system_folders::contains(path);
}

namespace {

// The file rules; `checkPath` false when the caller proved the path free of links and local,
// and free of private components.
std::optional<CleanupCandidate> judgeFile(const std::string& path,
                                          const CleanupFileIdentity& identity,
                                          const CleanupContext& context, Date now,
                                          const std::optional<CleanupDiscoveryMetadata>& metadata,
                                          bool checkPath) {
    // Every test up to the category is a plain refusal, so the cheap text tests run first and
    // the file system is touched only for an item that would otherwise be proposed.
    if (identity.size <= 0 || !liesWithin(path, context.root))
        return std::nullopt;
    for (const std::string& excluded : context.excluded) {
        if (protectedContains(path, excluded))
            return std::nullopt;
    }
    if (checkPath && hasPrivateComponent(path, context.cacheRoots))
        return std::nullopt;
    if (anyComponent(parentOf(path), [](std::string_view component, std::size_t) {
            return hasProtectedPackageExtension(component);
        }))
        return std::nullopt;
    const bool insideHome = liesWithin(path, context.home);
    // Another user's home folder, or one shared by all of them.
    if (liesWithin(path, system_folders::kUsersFolder) && !insideHome)
        return std::nullopt;
    if (isInSystemFolder(path))
        return std::nullopt;
    if (context.root == "/" && !insideHome)
        return std::nullopt;

    const bool inCache =
        std::any_of(context.cacheRoots.begin(), context.cacheRoots.end(),
                    [&](const std::string& root) { return liesWithin(path, root); });
    const Date modified = identity.modifiedAt();
    std::optional<CleanupCategory> category;
    if (inCache) {
        if (!isAtOrBefore(modified, now, kCacheAge))
            return std::nullopt;
        category = CleanupCategory::cachesAndLogs;
    } else {
        const std::string_view name = lastComponentOf(path);
        const std::string extension = lowercasedExtension(name);
        const bool oldEnoughForScreenshots =
            isAtOrBefore(modified, now, kScreenshotAndInstallerAge);
        if (oldEnoughForScreenshots && CleanupDiscoveryMetadata::isImageExtension(extension)) {
            const std::string_view stem =
                extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
            bool screenshot = isToolScreenshotName(stem) || liesWithin(path, context.screenshots);
            if (!screenshot) {
                const CleanupDiscoveryMetadata facts =
                    metadata ? *metadata : CleanupDiscoveryMetadata::read(path);
                screenshot = facts.isScreenCapture;
            }
            if (screenshot)
                category = CleanupCategory::oldScreenshots;
        }
        if (!category && oldEnoughForScreenshots &&
            std::find(kInstallerExtensions.begin(), kInstallerExtensions.end(), extension) !=
                kInstallerExtensions.end())
            category = CleanupCategory::installers;
        if (!category && liesWithin(path, context.downloads) &&
            isAtOrBefore(modified, now, kDownloadAge))
            category = CleanupCategory::oldDownloads;
        if (!category && identity.size >= kLargeFileSize)
            category = CleanupCategory::largeFiles;
        if (!category)
            return std::nullopt;
    }

    // No symbolic link anywhere on the way, and the content is on this disk.
    if (checkPath && path != paths::resolveSymlinks(path))
        return std::nullopt;
    if (checkPath && !IndexingPolicy::isAvailableLocally(path))
        return std::nullopt;
    return CleanupCandidate::make(path, std::nullopt, identity.size, modified, *category, identity,
                                  std::nullopt, std::nullopt);
}

} // namespace

std::optional<CleanupCandidate> candidate(const std::string& path,
                                          const CleanupFileIdentity& identity,
                                          const CleanupContext& context, Date now,
                                          const std::optional<CleanupDiscoveryMetadata>& metadata) {
    return judgeFile(path, identity, context, now, metadata, true);
}

std::optional<CleanupCandidate>
candidateFromWalk(const std::string& path, const CleanupFileIdentity& identity,
                  const CleanupContext& context, Date now,
                  const std::optional<CleanupDiscoveryMetadata>& metadata) {
    return judgeFile(path, identity, context, now, metadata, false);
}

std::optional<CleanupCandidate> candidate(const std::string& path, const std::string& root,
                                          const std::string& home,
                                          const std::vector<std::string>& excludedPaths, Date now,
                                          std::optional<CleanupDiscoveryMetadata> metadata,
                                          std::stop_token stop) {
    const std::string standardized = paths::standardize(path);
    struct stat info {};
    if (!path.empty() && path.front() == '/' && ::lstat(path.c_str(), &info) == 0 &&
        CleanupApplicationBundle::isApplication(
            standardized, info, paths::join(paths::resolveSymlinks(home), "Applications"))) {
        const CleanupDiscoveryMetadata facts =
            metadata ? *metadata : CleanupDiscoveryMetadata::read(path);
        return CleanupApplicationBundle::applicationCandidate(path, root, home, excludedPaths, now,
                                                              facts, stop);
    }
    const CleanupFileIdentity identity = CleanupFileIdentity::read(path);
    const std::string resolved = paths::resolveSymlinks(path);
    if (standardized != resolved)
        return std::nullopt;
    const CleanupContext context = CleanupContext::make(root, home, excludedPaths);
    return candidate(resolved, identity, context, now, metadata);
}

} // namespace tamrel::CleanupPolicy
