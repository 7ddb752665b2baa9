/*
 * Decides from names and paths what indexing leaves out: single components are tested against
 * fixed name rules, whole paths against the cache folder and exclusion patterns. The walk root has
 * a stricter test, which applies the component rules to each part of it below the home folder.
 * Folder tests compare text and need a '/' after the folder, so folders are passed without a
 * trailing slash. An exclusion pattern is prepared once, then matched against many paths.
 */
#include "index/IndexingPolicy.h"

#include "common/Paths.h"
#include "common/SystemFolders.h"
#include "common/Unicode.h"

#include <algorithm>
#include <array>
#include <fnmatch.h>
#include <sys/stat.h>

namespace tamrel::IndexingPolicy {

namespace {

// A plain text comparison that ignores component boundaries; a `text` shorter than the prefix
// compares unequal.
bool pathStartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// True when `path` equals `folder` or lies below it ("/usrdata" is not below "/usr").
bool isAtOrBelowFolder(std::string_view path, std::string_view folder) {
    return path == folder || (pathStartsWith(path, folder) && path.size() > folder.size() &&
                              path[folder.size()] == '/');
}

bool isExcludedOrSensitiveOrHidden(std::string_view component) {
    return isExcludedName(component) || isSensitiveName(component) || isHiddenName(component);
}

} // namespace

const std::unordered_set<std::string>& excludedNames() {
    // Version control, development build and dependency folders, caches, the Trash and the
    // folders where tools keep keys and credentials.
    static const std::unordered_set<std::string> names = {
        ".git",   ".svn",   ".hg",  "node_modules", "vendor", ".build", "build", "dist",    "Cache",
        ".cache", ".Trash", ".ssh", ".aws",         ".azure", ".gnupg", ".kube", ".config", ".npm",
    };
    return names;
}

bool isExcludedName(std::string_view name) {
    // Case counts here: "build" is excluded, "Build" is not. Sensitive names, in contrast, are
    // compared in lower case.
    return excludedNames().contains(std::string(name));
}

namespace {

bool isSensitiveLowercasedName(std::string_view lower) {
    if (lower == ".env" || pathStartsWith(lower, ".env.") ||
        lower.find("credential") != std::string_view::npos ||
        lower.find("secret") != std::string_view::npos || lower == "id_rsa" ||
        lower == "id_ed25519")
        return true;
    static constexpr std::array<std::string_view, 8> extensions = {
        "pem", "key", "p8", "p12", "pfx", "keychain", "keychain-db", "mobileprovision"};
    if (lower.find('/') != std::string_view::npos) {
        const std::string ext = paths::extension(lower);
        return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
    }
    // Only what follows the last dot counts: "server.pem" has its dot at 6 and yields "pem", while
    // "server.pem.txt" yields "txt". A name whose only dot comes first has no extension here.
    const std::size_t dot = lower.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return std::find(extensions.begin(), extensions.end(), lower.substr(dot + 1)) !=
           extensions.end();
}

} // namespace

bool isSensitiveName(std::string_view name) {
    // Called for every component of every path a walk meets: ASCII names of ordinary length are
    // lower-cased on the stack.
    char buffer[256];
    if (name.size() <= sizeof buffer && std::all_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) {
        for (std::size_t i = 0; i < name.size(); ++i)
            buffer[i] = unicode::asciiLower(name[i]);
        // The buffer has no terminating zero, so the view must carry the length; a name of exactly
        // 256 bytes still fits.
        return isSensitiveLowercasedName(std::string_view(buffer, name.size()));
    }
    return isSensitiveLowercasedName(unicode::lowercased(name));
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool isAvailableLocally(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself rather than its target, so a symbolic link answers false even
    // when its target exists. So does a path that cannot be read.
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    return isAvailableLocallyByStatus(info);
}

bool isAvailableLocallyByStatus(const struct stat& info) {
    return !S_ISLNK(info.st_mode);
}

bool isInCacheFolder(std::string_view path, std::string_view cacheHome, std::string_view home) {
    // An empty cache folder would hold every absolute path, and one at or above the home folder,
    // such as "/home" for "/home/ann", would turn all the user's files into cache.
    if (cacheHome.empty() || cacheHome == "/" || isAtOrBelowFolder(home, cacheHome))
        return false;
    return isAtOrBelowFolder(path, cacheHome);
}

bool isRefusedScanRoot(std::string_view walkRoot, std::string_view home,
                       std::string_view cacheHome) {
    if (walkRoot == "/" || system_folders::contains(walkRoot) ||
        isInCacheFolder(walkRoot, cacheHome, home))
        return true;

    // The home folder's own components are not judged: with home "/home/build", the root
    // "/home/build/docs" is tested as "/docs" and passes. The home folder itself leaves an empty
    // text, which passes too.
    std::string_view tested = walkRoot;
    if (!home.empty() && home != "/" && isAtOrBelowFolder(walkRoot, home))
        tested = walkRoot.substr(home.size());
    std::size_t start = 0;
    // `start` may equal the size, after a trailing slash or for an empty text; that gives an empty
    // component, which is skipped, and the next step ends the loop.
    while (start <= tested.size()) {
        std::size_t end = tested.find('/', start);
        if (end == std::string_view::npos)
            end = tested.size();
        std::string_view component = tested.substr(start, end - start);
        if (!component.empty() && isExcludedOrSensitiveOrHidden(component))
            return true;
        start = end + 1;
    }
    return false;
}

bool matchesExclusion(std::string_view pattern, std::string_view path, std::string_view relative) {
    // Prepares the pattern on each call, resolving links for an absolute one; for many paths,
    // prepare once and use the other overload.
    return matchesExclusion(prepareExclusion(pattern), path, relative);
}

Exclusion prepareExclusion(std::string_view pattern) {
    Exclusion exclusion{unicode::trimmed(pattern), {}};
    // Only an absolute pattern gets a target. The tested path is not resolved when matching, so it
    // must already be written with its links resolved.
    if (!exclusion.pattern.empty() && exclusion.pattern.front() == '/')
        exclusion.target = paths::resolveSymlinks(exclusion.pattern);
    return exclusion;
}

bool matchesExclusion(const Exclusion& exclusion, std::string_view path,
                      std::string_view relative) {
    const std::string& trimmed = exclusion.pattern;
    if (trimmed.empty())
        return false;
    // An absolute pattern names a file or folder literally, without wildcards, and covers
    // everything below it.
    if (trimmed.front() == '/') {
        const std::string& target = exclusion.target;
        if (path == target)
            return true;
        // The added slash keeps "/data/old" from covering "/data/older"; a target of "/" already
        // ends in one.
        const std::string prefix = target.back() == '/' ? target : target + "/";
        return pathStartsWith(path, prefix);
    }
    // Without flags, '*' also crosses '/', so "*.log" matches "a/b/c.log".
    if (::fnmatch(trimmed.c_str(), std::string(relative).c_str(), 0) == 0)
        return true;
    // Lets a pattern without folders match at any depth: "tmp*" fails on "src/tmp1" as a whole but
    // matches its last component "tmp1".
    return ::fnmatch(trimmed.c_str(), paths::lastComponent(path).c_str(), 0) == 0;
}

} // namespace tamrel::IndexingPolicy
