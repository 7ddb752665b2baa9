#pragma once

#include <optional>
#include <string>
#include <string_view>

// Path helpers. Paths are byte strings compared byte for byte; "/" is the only separator.
namespace tamrel::paths {

// Last component: "/a/b.txt" -> "b.txt", "/a/b/" -> "b", "/" -> "/".
std::string lastComponent(std::string_view path);

// Everything before the last component: "/a/b.txt" -> "/a", "/a" -> "/", "/" -> "/".
std::string parent(std::string_view path);

// Extension of the last component, without the dot and unchanged in case: "x.tar.gz" -> "gz",
// ".bashrc" -> "" (a leading dot is not an extension), "x." -> "".
std::string extension(std::string_view path);

// Joins with exactly one "/" between.
std::string join(std::string_view base, std::string_view component);

// Removes "." components, empty components and trailing "/", and resolves ".." lexically.
// Relative paths are made absolute against the current directory first.
std::string standardize(std::string_view path);

// Resolves symbolic links with realpath(); for a path that does not exist, resolves its longest
// existing prefix and appends the rest. The result is standardized.
std::string resolveSymlinks(std::string_view path);

// The prefix under which paths lie inside `root`: the root with "/" appended ("/" stays "/").
std::string rootPrefix(std::string_view root);

// True when `path` lies strictly inside `root` (the root itself is not inside).
bool isInside(std::string_view path, std::string_view root);

// True when `path` equals `root` or lies inside it.
bool isSameOrInside(std::string_view path, std::string_view root);

// The user's home folder: $HOME when it is set and absolute, else the password database
// (getpwuid_r).
std::string homeDirectory();

// $XDG_DATA_HOME or ~/.local/share.
std::string xdgDataHome();

// $XDG_CACHE_HOME or ~/.cache.
std::string xdgCacheHome();

// XDG_DOWNLOAD_DIR / XDG_PICTURES_DIR from ~/.config/user-dirs.dirs, else ~/Downloads, ~/Pictures.
std::string downloadsDirectory();
std::string picturesDirectory();

// Tamrel's data directory: $XDG_DATA_HOME/Tamrel.
std::string dataDirectory();

} // namespace tamrel::paths
