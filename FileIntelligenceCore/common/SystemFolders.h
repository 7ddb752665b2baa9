#pragma once

#include <array>
#include <string_view>

// Linux's system folders: the one list every rule that keeps Tamrel away from the operating
// system's own files reads (connecting folders, indexing, cleanup, file actions).
namespace tamrel::system_folders {

// The fixed system folders, below "/". The library folders (/lib, /lib32, /lib64, /libx32 and
// whatever else the distribution names so) are matched by their "lib" prefix instead.
inline constexpr std::array<std::string_view, 14> kFolders = {
    "/proc", "/sys", "/dev",  "/run", "/boot", "/etc", "/usr",
    "/var",  "/bin", "/sbin", "/opt", "/snap", "/srv", "/root"};

// The folder that holds the users' home folders; its contents outside the user's own home
// belong to other people.
inline constexpr std::string_view kUsersFolder = "/home";

// True when `path` (absolute, standardized) is a system folder or lies below one. Compared byte
// for byte: "/usrdata" is not below "/usr", "/USR" is not "/usr".
bool contains(std::string_view path);

} // namespace tamrel::system_folders
