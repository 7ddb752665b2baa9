#pragma once

#include <optional>
#include <string>
#include <vector>

// Extended attributes in the "user." namespace. A file system without user attributes, or an
// attribute that is absent, reads as "no attribute", never as an error.
namespace tamrel::xattr {

// The attribute's value, read without following a final symbolic link (lgetxattr).
// Nothing when absent, unsupported or unreadable.
std::optional<std::string> read(const std::string& path, const std::string& name);

// Same, on an open file.
std::optional<std::string> read(int fd, const std::string& name);

// The names of all attributes (llistxattr); empty when unsupported.
std::vector<std::string> list(const std::string& path);

// Sets an attribute (lsetxattr / fsetxattr). Throws std::system_error on failure (ENOTSUP too:
// a caller that writes wants to know).
void write(const std::string& path, const std::string& name, const std::string& value);
void write(int fd, const std::string& name, const std::string& value);

// True when the file system of `path` accepts user attributes.
bool supported(const std::string& path);

// The attributes Tamrel reads for download provenance (browsers and wget/curl --xattr write them).
inline constexpr const char* kOriginUrl = "user.xdg.origin.url";
inline constexpr const char* kReferrerUrl = "user.xdg.referrer.url";

} // namespace tamrel::xattr
