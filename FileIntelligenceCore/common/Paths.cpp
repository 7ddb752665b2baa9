/*
 * Takes paths apart, joins, normalizes and compares them, and finds the user's standard folders.
 * The splitting and comparing functions work on text alone, while standardize() may ask for the
 * working directory and resolveSymlinks() consults the file system. The folder functions try the
 * environment or the user's configuration first and then fall back to a place below
 * homeDirectory(). They return names and create nothing.
 */
#include "common/Paths.h"

#include "common/AtomicFile.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tamrel::paths {

// Trailing slashes are ignored: "/a/b/" gives "b". The root gives "/" and an empty path gives an
// empty name.
std::string lastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".". The root is its own parent, so
// loops that climb must test for it.
std::string parent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string extension(std::string_view path) {
    std::string name = lastComponent(path);
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" has none, while "a.tar.gz"
    // has "gz".
    if (dot == std::string::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

std::string join(std::string_view base, std::string_view component) {
    std::string result(base);
    // An absolute component is still placed below the base: "/a" and "/b" give "/a/b".
    while (!component.empty() && component.front() == '/')
        component.remove_prefix(1);
    if (result.empty() || result.back() != '/')
        result += '/';
    result += component;
    return result;
}

// Makes a path absolute and removes empty, "." and ".." parts by text alone: "/a/./b/../c" becomes
// "/a/c". Links are not looked at, so ".." drops the name written before it, and at the root it
// has no effect.
std::string standardize(std::string_view path) {
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        char buffer[PATH_MAX];
        absolute = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
        absolute += '/';
    }
    absolute += path;
    // These views point into absolute, which must stay unchanged until the result is built.
    std::vector<std::string_view> parts;
    std::string_view rest = absolute;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (auto part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? "/" : result;
}

std::string resolveSymlinks(std::string_view path) {
    std::string standardized = standardize(path);
    // Walk up until a prefix exists, resolve it, then put the missing tail back.
    std::string existing = standardized;
    // Missing names collect here. If /link leads to /data and /link/new/x does not exist, the walk
    // stops at /link with "new/x" as the tail and returns "/data/new/x".
    std::string tail;
    for (;;) {
        char buffer[PATH_MAX];
        if (::realpath(existing.c_str(), buffer)) {
            std::string resolved = buffer;
            return tail.empty() ? resolved : standardize(join(resolved, tail));
        }
        // Even the root could not be resolved; stopping here keeps the loop finite, since the
        // parent of "/" is "/".
        if (existing == "/")
            return standardized;
        std::string name = lastComponent(existing);
        tail = tail.empty() ? name : name + "/" + tail;
        existing = parent(existing);
    }
}

std::string rootPrefix(std::string_view root) {
    std::string prefix(root);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return prefix;
}

// The slash at the end of the prefix keeps "/data2/x" out of "/data", and the size test excludes
// the root itself. The comparison is textual, so both paths should be in the same normalized form.
bool isInside(std::string_view path, std::string_view root) {
    std::string prefix = rootPrefix(root);
    return path.size() > prefix.size() && path.starts_with(prefix);
}

bool isSameOrInside(std::string_view path, std::string_view root) {
    std::string_view trimmedRoot = root;
    // Trimming lets the root "/data/" match the path "/data"; a root of "/" is kept.
    while (trimmedRoot.size() > 1 && trimmedRoot.back() == '/')
        trimmedRoot.remove_suffix(1);
    return path == trimmedRoot || isInside(path, trimmedRoot);
}

std::string homeDirectory() {
    // As GLib and Qt take it: $HOME when it names an absolute folder, else the password database.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return standardize(home);
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // getpwuid_r() returns its error code directly. ERANGE means the buffer is too small, so it
    // doubles until the entry fits.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // A user without an entry leaves result null. pw_dir points into buffer, so it is copied
    // before the function returns.
    if (result && result->pw_dir && *result->pw_dir)
        return standardize(result->pw_dir);
    throw std::runtime_error("The home folder of this user is unknown.");
}

namespace {

std::string environmentFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    // A relative value is ignored, as the XDG base directory specification asks.
    if (value && value[0] == '/')
        return standardize(value);
    return join(homeDirectory(), fallbackBelowHome);
}

// Reads one XDG_*_DIR entry of ~/.config/user-dirs.dirs ("$HOME/…" or an absolute path).
std::string userDirectory(const std::string& key, const char* fallback) {
    // Outside the try block, so an unknown home folder is reported to the caller and not hidden by
    // the fallback.
    const std::string home = homeDirectory();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && configHome[0] == '/' ? configHome : join(home, ".config");
    try {
        // The file may be a link into a collection of the user's settings.
        std::string contents = readFile(resolveSymlinks(join(config, "user-dirs.dirs")), 65536);
        std::size_t position = 0;
        while (position < contents.size()) {
            auto end = contents.find('\n', position);
            std::string line = contents.substr(
                position, end == std::string::npos ? std::string::npos : end - position);
            position = end == std::string::npos ? contents.size() : end + 1;
            // The key must start the line, so comments and indented entries are passed over.
            if (!line.starts_with(key + "=\""))
                continue;
            auto close = line.rfind('"');
            // For XDG_DOWNLOAD_DIR the key has 16 characters, the opening quote is at 17 and the
            // value starts at 18. A last quote at 17 is the opening one, so the value is
            // unterminated and the line is skipped.
            if (close <= key.size() + 1)
                continue;
            std::string value = line.substr(key.size() + 2, close - key.size() - 2);
            if (value.starts_with("$HOME"))
                value = home + value.substr(5);
            // A value that is still relative is not used, and the search goes on to later lines.
            if (!value.empty() && value.front() == '/')
                return standardize(value);
        }
    } catch (const std::exception&) {
        // No configuration file: the conventional folder.
    }
    return join(home, fallback);
}

} // namespace

std::string xdgDataHome() {
    return environmentFolder("XDG_DATA_HOME", ".local/share");
}
std::string xdgCacheHome() {
    return environmentFolder("XDG_CACHE_HOME", ".cache");
}
std::string downloadsDirectory() {
    return userDirectory("XDG_DOWNLOAD_DIR", "Downloads");
}
std::string picturesDirectory() {
    return userDirectory("XDG_PICTURES_DIR", "Pictures");
}
// With XDG_DATA_HOME set to /srv/d this gives "/srv/d/Tamrel". The environment is read again on
// every call.
std::string dataDirectory() {
    return join(xdgDataHome(), "Tamrel");
}

} // namespace tamrel::paths
