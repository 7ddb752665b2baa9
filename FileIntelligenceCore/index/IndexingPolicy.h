#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

// The one authority on which files Tamrel may look at. Every caller that reads, indexes, plans or
// cleans files asks these rules; none of them ever throws: an item that cannot be examined gets
// the safe answer.
namespace tamrel::IndexingPolicy {

// The folder and file names that are skipped wherever they occur in a path (exact,
// case-sensitive): version control, development build and dependency folders, caches, the Trash
// and the folders of keys and credentials. Built once, thread-safely, and never changed.
const std::unordered_set<std::string>& excludedNames();

// True when `name` (one path component) is one of the excluded names.
bool isExcludedName(std::string_view name);

// True for names that look like secrets, keys or certificates: compared lower-cased, ".env",
// ".env.*", anything containing "credential" or "secret", "id_rsa", "id_ed25519", and the
// extensions pem, key, p8, p12, pfx, keychain, keychain-db, mobileprovision.
bool isSensitiveName(std::string_view name);

// True for a name that begins with "." (a hidden item).
bool isHiddenName(std::string_view name);

// True when the item is an ordinary item whose contents are on the local disk: lstat succeeds
// and it is not a symbolic link. Linux has no dataless placeholders or cloud stand-ins.
bool isAvailableLocally(const std::string& path);
// Same, from the item's status read without following a link (lstat, or a walk's fstatat).
bool isAvailableLocallyByStatus(const struct stat& info);

// True when `path` is the user's cache folder (`cacheHome`: $XDG_CACHE_HOME, else ~/.cache) or
// lies below it. A cache folder set to "/" or to the home folder or above it marks nothing.
bool isInCacheFolder(std::string_view path, std::string_view cacheHome, std::string_view home);

// True when a scan may not start at `walkRoot` (standardized, links resolved): "/" itself; a
// system folder (common/SystemFolders.h) or a place below one; the cache folder or a place below
// it; or a folder with a hidden, excluded or sensitive component. The name tests look only at the
// components below `home` when the root lies in it (so a home folder whose own path holds such a
// word stays usable), else at all.
bool isRefusedScanRoot(std::string_view walkRoot, std::string_view home,
                       std::string_view cacheHome);

// True when the user's exclusion `pattern` matches the item at `path`, whose path relative to the
// scanned folder (no leading "/") is `relative`. The pattern is trimmed; an empty one never
// matches. A pattern starting with "/" is a folder or file path (its links resolved) that matches
// itself and everything below it. Any other pattern is a shell wildcard tried, without flags (so
// "*" also crosses "/", case counts), against the relative path and then the last component.
bool matchesExclusion(std::string_view pattern, std::string_view path, std::string_view relative);

// An exclusion pattern made ready once for many matches: trimmed, and a path pattern's links
// resolved.
struct Exclusion {
    std::string pattern; // trimmed; empty matches nothing
    std::string target;  // a path pattern's resolved path
};
Exclusion prepareExclusion(std::string_view pattern);
// As matchesExclusion, with the pattern made ready.
bool matchesExclusion(const Exclusion& exclusion, std::string_view path, std::string_view relative);

} // namespace tamrel::IndexingPolicy
