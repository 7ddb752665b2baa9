/*
 * Wraps the Linux xattr calls for paths, where a final link is not followed, and for open
 * descriptors. Reading and listing share one loop that asks for the size and then fetches the
 * bytes, and their failures come back as an empty result, while writing throws.
 */
#include "platform/ExtendedAttributes.h"

#include "common/SystemError.h"

#include <cerrno>
#include <sys/xattr.h>

namespace tamrel::xattr {
namespace {

// Calls `get(buffer, size)` until the value fits (it may grow between the size query and the read).
template <typename Get> std::optional<std::string> readValue(Get get) {
    // Four rounds bound the loop when the value keeps growing; after the last it counts as
    // unreadable.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = get(nullptr, 0);
        if (size < 0)
            return std::nullopt;
        if (size == 0) // nothing to read: no second call
            return std::string();
        std::string value(static_cast<std::size_t>(size), '\0');
        ssize_t read = get(value.data(), value.size());
        if (read >= 0) {
            // The value may also have shrunk since the size query, so the spare zero bytes are cut
            // off.
            value.resize(static_cast<std::size_t>(read));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> read(const std::string& path, const std::string& name) {
    return readValue([&](char* buffer, std::size_t size) {
        return ::lgetxattr(path.c_str(), name.c_str(), buffer, size);
    });
}

std::optional<std::string> read(int fd, const std::string& name) {
    return readValue([&](char* buffer, std::size_t size) {
        return ::fgetxattr(fd, name.c_str(), buffer, size);
    });
}

std::vector<std::string> list(const std::string& path) {
    auto names = readValue(
        [&](char* buffer, std::size_t size) { return ::llistxattr(path.c_str(), buffer, size); });
    std::vector<std::string> result;
    if (!names)
        return result;
    std::size_t start = 0;
    // Each name ends with a zero byte: "user.a" and "user.b" take 14 bytes, are cut at 6 and 13,
    // and the loop ends with start at 14.
    while (start < names->size()) {
        auto end = names->find('\0', start);
        if (end == std::string::npos)
            end = names->size();
        if (end > start)
            result.push_back(names->substr(start, end - start));
        start = end + 1;
    }
    return result;
}

void write(const std::string& path, const std::string& name, const std::string& value) {
    // Flags of 0 create the attribute or replace the value it has.
    if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        throwErrno(path);
}

void write(int fd, const std::string& name, const std::string& value) {
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
        throwErrno(name);
}

bool supported(const std::string& path) {
    // The probe need not exist: an absent attribute fails with ENODATA, which still shows that
    // attributes are supported.
    ssize_t result = ::lgetxattr(path.c_str(), "user.tamrel.probe", nullptr, 0);
    return result >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

} // namespace tamrel::xattr
