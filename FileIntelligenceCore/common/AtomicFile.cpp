#include "common/AtomicFile.h"

#include "common/OpenedFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "common/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tamrel {
namespace {

std::string randomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += letters[generator() % (sizeof letters - 1)];
    return suffix;
}

void fsyncDirectory(const std::string& folder) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        throwErrno(folder);
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        throwErrno(folder);
}

} // namespace

void writeAll(int fd, std::string_view data, const std::string& context) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(context);
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode) {
    const std::string folder = paths::parent(path);
    std::string temporary;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        // Built by appending: GCC 12 at -O3 misreports "." + std::string as an overlapping copy.
        std::string name = ".";
        name.append(paths::lastComponent(path)).append(".tmp-").append(randomSuffix());
        temporary = paths::join(folder, name);
        fd.reset(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd && errno != EEXIST)
            throwErrno(path);
    }
    if (!fd)
        throwSystemError(path, EEXIST);
    try {
        // The umask may have narrowed the mode; a journal must be exactly what was asked.
        if (::fchmod(fd.get(), mode) != 0)
            throwErrno(path);
        // Errors name the file being written, never the temporary one beside it.
        writeAll(fd.get(), contents, path);
        if (::fsync(fd.get()) != 0)
            throwErrno(path);
        fd.reset();
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throwErrno(path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    fsyncDirectory(folder);
}

std::string readFile(const std::string& path, std::size_t maximumSize) {
    const auto notRegular = [&] { return notRegularFileError(path); };
    // A pipe or device must neither block the open nor feed an endless read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd && errno == ELOOP)
        throw notRegular();
    if (!fd)
        throwErrno(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwErrno(path);
    if (!S_ISREG(info.st_mode))
        throw notRegular();
    if (static_cast<std::size_t>(info.st_size) > maximumSize)
        throwSystemError(path, EFBIG);
    std::string contents;
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(path);
        }
        if (count == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(count));
        if (contents.size() > maximumSize)
            throwSystemError(path, EFBIG);
    }
    return contents;
}

void createDirectories(const std::string& path, mode_t mode, bool enforceMode) {
    const std::string standardized = paths::standardize(path);
    // Modes are set through a descriptor of the folder itself, opened without following a link,
    // so a link or file swapped in after a check is never what gets changed. A folder that is a
    // link (a data folder moved to another disk) is used as it is: its target is not ours.
    const auto setMode = [&] {
        UniqueFd folder(
            ::open(standardized.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) {
            const int error = errno;
            struct stat own {};
            if ((error == ELOOP || error == ENOTDIR) && ::lstat(standardized.c_str(), &own) == 0 &&
                S_ISLNK(own.st_mode))
                return;
            throwSystemError(standardized, error);
        }
        if (::fchmod(folder.get(), mode) != 0)
            throwErrno(standardized);
    };
    struct stat info {};
    if (::stat(standardized.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throwSystemError(standardized, ENOTDIR);
        if (enforceMode && (info.st_mode & 07777) != mode)
            setMode();
        return;
    }
    if (standardized != "/")
        createDirectories(paths::parent(standardized), 0700, false);
    if (::mkdir(standardized.c_str(), mode) != 0) {
        if (errno != EEXIST)
            throwErrno(standardized);
        // Something appeared there meanwhile: it is not ours to change, only to use if it is a
        // folder.
        if (::stat(standardized.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throwSystemError(standardized, ENOTDIR);
        return;
    }
    // The umask may have narrowed the mode of the folder just made.
    setMode();
}

} // namespace tamrel
