#pragma once

#include <string>
#include <vector>

namespace tamrel {

// The folders of one user that the cleanup rules treat specially. `standardFor` derives them from
// the XDG settings for the user's own home folder and from the plain defaults for any other
// folder, so tests can pin a home of their own.
struct CleanupLocations {
    std::string downloads;   // XDG_DOWNLOAD_DIR, else <home>/Downloads
    std::string screenshots; // <XDG_PICTURES_DIR>/Screenshots, else <home>/Pictures/Screenshots
    std::string cacheHome;   // $XDG_CACHE_HOME, else <home>/.cache

    static CleanupLocations standardFor(const std::string& home);

    bool operator==(const CleanupLocations&) const = default;
};

// The resolved paths the cleanup rules work on: every path has its symbolic links resolved and
// is standardized, so the rules can compare texts.
struct CleanupContext {
    std::string root;
    std::string home;
    std::vector<std::string> excluded;
    // The user's cache folder ($XDG_CACHE_HOME, else <home>/.cache). Names below a cache root are
    // judged as usual, but the hidden names on the way to it (".cache") do not make it private.
    // Logs are not a root of their own: desktop applications log to the journal, and the few
    // log files kept under ~/.local/state sit beside state the applications still need.
    std::vector<std::string> cacheRoots;
    std::string downloads;
    std::string screenshots;
    std::string applications; // <home>/Applications: where portable applications live

    // Builds the context for one scan; `locations` absent: CleanupLocations::standardFor(home).
    static CleanupContext make(const std::string& root, const std::string& home,
                               const std::vector<std::string>& excludedPaths);
    static CleanupContext make(const std::string& root, const std::string& home,
                               const std::vector<std::string>& excludedPaths,
                               const CleanupLocations& locations);
};

} // namespace tamrel
