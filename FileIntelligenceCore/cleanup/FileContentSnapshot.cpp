/*
 * Ties a file's SHA-256 to one identity, so that a digest is returned only when path, descriptor
 * and bytes agree. The identity read by path is the reference: the descriptor must match it before
 * and after hashing, and the path must match it again at the end. A mismatch throws, so no partial
 * fingerprint is returned.
 */
#include "cleanup/FileContentSnapshot.h"

#include "cleanup/CleanupActionError.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/UniqueFd.h"
#include "index/IndexingPolicy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tamrel {

int openWithoutTouching(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; descriptorIdentity then
    // refuses anything but a regular file.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    // O_NOATIME is allowed only to the file's owner (or a privileged process).
    if (fd < 0 && errno == EPERM)
        fd = ::open(path.c_str(), flags);
    return fd;
}

CleanupFileIdentity descriptorIdentity(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw CleanupActionError::invalid(cleanup_text::onlyRegularFiles);
    return CleanupFileIdentity::fromStat(info);
}

CleanupContentSnapshot fileContentSnapshot(const std::string& path, std::stop_token stop) {
    throwIfCancelled(stop);
    if (!IndexingPolicy::isAvailableLocally(path))
        throw CleanupActionError::invalid(cleanup_text::notAvailableLocally + path);
    const CleanupFileIdentity recorded = CleanupFileIdentity::read(path);

    UniqueFd fd(openWithoutTouching(path));
    if (!fd)
        throw CleanupActionError::invalid(cleanup_text::couldNotRead + path);
    // The path may name another file by the time it is opened, so the descriptor must show the
    // recorded identity before its bytes count.
    if (descriptorIdentity(fd.get()) != recorded)
        throw CleanupActionError::invalid(cleanup_text::changedWhileOpening + path);

    throwIfCancelled(stop);
    std::uint64_t total = 0;
    // More bytes than the identity promised end the hashing at once.
    const Sha256Digest digest = sha256OfFile(fd.get(), path, stop, [&](std::uint64_t readSoFar) {
        total = readSoFar;
        if (readSoFar > static_cast<std::uint64_t>(recorded.size))
            throw CleanupActionError::invalid(cleanup_text::grewWhileChecking);
    });
    const std::string changed = cleanup_text::changedWhileChecking + path;
    // Growth has already thrown, so this catches a short read: 10 bytes recorded, 7 hashed.
    if (total != static_cast<std::uint64_t>(recorded.size))
        throw CleanupActionError::invalid(changed);
    if (descriptorIdentity(fd.get()) != recorded)
        throw CleanupActionError::invalid(changed);
    // The descriptor stays with the old file after a rename over the path, so only a fresh read by
    // path notices the replacement.
    if (CleanupFileIdentity::read(path) != recorded)
        throw CleanupActionError::invalid(changed);
    return CleanupContentSnapshot{recorded, hex(digest)};
}

} // namespace tamrel
