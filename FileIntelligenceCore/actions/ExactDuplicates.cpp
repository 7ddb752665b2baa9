#include "actions/ExactDuplicates.h"

#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/ParallelFor.h"
#include "common/UniqueFd.h"
#include "platform/FileTimes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace tamrel {
namespace {

// Files up to this size are hashed whole on the first read. Larger files are first compared by
// the digest of their first and last bytes, so that same-size files that differ near either end
// are never read whole; only files whose ends agree are hashed whole.
constexpr std::size_t kLeadingBytes = 64 * 1024;

// What a file looked like when it was first examined; a later look must find the same.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

Identity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The first look: the path still names a local regular file whose size and modification date are
// those the index recorded.
// (A regular file's own status, read without following a link, already says it is local: on
// this system a file is local exactly when that status can be read and is not a link's.)
std::optional<Identity> firstLook(const DuplicateCandidate& file) {
    struct stat info {};
    if (::lstat(file.path->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (info.st_size != file.size)
        return std::nullopt;
    const Date modified = dateFromFileTime(info.st_mtim);
    if (!(std::fabs(modified - file.modifiedAt) < 0.000001))
        return std::nullopt;
    return identityOf(info);
}

// The look after reading: the path was not replaced by a link and the file's size and
// modification date did not move while it was read.
bool secondLook(const std::string& path, const Identity& first) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    return info.st_size == first.size && sameTime(info.st_mtim, first.modified);
}

// Opens the file for reading without following a final link, and only if it is still the file
// of the first look.
UniqueFd openSame(const std::string& path, const Identity& first) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        return fd;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != first.device ||
        info.st_ino != first.inode)
        return UniqueFd();
    return fd;
}

// Reads into `buffer` until it is full or the file ends; false on a read error.
bool fill(int fd, std::vector<std::uint8_t>& buffer, std::size_t& filled) {
    filled = 0;
    while (filled < buffer.size()) {
        ssize_t count = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    return true;
}

// Hashes everything readable from `fd` in 1 MiB pieces, testing `stop` once the hash is started
// and after every piece. Nothing on a read error.
std::optional<Sha256Digest> hashToEnd(int fd, std::vector<std::uint8_t>& buffer,
                                      const std::stop_token& stop,
                                      const std::function<void()>& afterPiece) {
    Sha256 hasher;
    throwIfCancelled(stop);
    for (;;) {
        std::size_t filled = 0;
        if (!fill(fd, buffer, filled))
            return std::nullopt;
        if (filled == 0)
            break;
        hasher.update(std::span(buffer.data(), filled));
        if (afterPiece)
            afterPiece();
        throwIfCancelled(stop);
        if (filled < buffer.size())
            break;
    }
    return hasher.finish();
}

// Reads up to `count` bytes at `offset` into `buffer`; false on a read error.
bool readAt(int fd, std::uint8_t* buffer, std::size_t count, off_t offset, std::size_t& filled) {
    filled = 0;
    while (filled < count) {
        ssize_t got =
            ::pread(fd, buffer + filled, count - filled, offset + static_cast<off_t>(filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

// Digest of the first and the last kLeadingBytes of a file of `size` bytes (the two may
// overlap); nothing on a read error.
std::optional<Sha256Digest> hashEnds(int fd, off_t size, std::vector<std::uint8_t>& buffer) {
    std::size_t first = 0, last = 0;
    const off_t tail = std::max<off_t>(0, size - static_cast<off_t>(kLeadingBytes));
    if (!readAt(fd, buffer.data(), kLeadingBytes, 0, first) ||
        !readAt(fd, buffer.data() + kLeadingBytes, kLeadingBytes, tail, last))
        return std::nullopt;
    Sha256 hasher;
    hasher.update(std::span(buffer.data(), first + last));
    return hasher.finish();
}

struct Pending {
    std::size_t position; // in the candidates
    Identity identity;
};

struct DigestKey {
    dev_t device;
    ino_t inode;
    bool operator<(const DigestKey& other) const {
        return std::tie(device, inode) < std::tie(other.device, other.inode);
    }
};

// What the first read of one candidate found.
struct Examined {
    enum class Outcome { skipped, hashedWhole, hashedEnds } outcome = Outcome::skipped;
    Sha256Digest digest{}; // the whole file's, or that of its two ends
    Identity identity;
};

// Files are independent of one another, so they are read and hashed on several threads; every
// decision that depends on more than one file is then taken in input order, so the result is
// the same as one thread's.
class Finder {
public:
    Finder(std::span<const DuplicateCandidate> files, std::stop_token stop,
           const std::function<void(const std::string&)>& afterPiece)
        : files_(files), stop_(std::move(stop)), afterPiece_(afterPiece),
          workers_(parallelWorkers()), buffers_(workers_) {}

    // Small files are hashed at once; larger ones are sorted by the digest of their ends.
    void examine(const std::vector<std::size_t>& positions) {
        std::vector<Examined> examined(positions.size());
        parallelFor(positions.size(), workers_, [&](std::size_t item, std::size_t worker) {
            examined[item] = examineOne(files_[positions[item]], buffer(worker));
        });
        for (std::size_t i = 0; i < positions.size(); ++i) {
            const Examined& found = examined[i];
            if (found.outcome == Examined::Outcome::hashedWhole)
                add(positions[i], found.digest);
            else if (found.outcome == Examined::Outcome::hashedEnds)
                byEnds_[{found.identity.size, found.digest}].push_back(
                    {positions[i], found.identity});
        }
    }

    // Hashes in full every larger file whose ends agree with another's. The paths of one file
    // (hard links) are handled together, in input order, so that file is read once.
    void hashSharedEnds() {
        std::vector<std::vector<const Pending*>> sameFiles;
        for (auto& [key, pending] : byEnds_) {
            if (pending.size() < 2)
                continue;
            std::map<DigestKey, std::size_t> byInode;
            for (const Pending& item : pending) {
                auto [at, added] = byInode.try_emplace(
                    DigestKey{item.identity.device, item.identity.inode}, sameFiles.size());
                if (added)
                    sameFiles.emplace_back();
                sameFiles[at->second].push_back(&item);
            }
        }
        std::vector<std::vector<std::optional<Sha256Digest>>> digests(sameFiles.size());
        parallelFor(sameFiles.size(), workers_, [&](std::size_t item, std::size_t worker) {
            digests[item] = hashSameFile(sameFiles[item], buffer(worker));
        });
        for (std::size_t i = 0; i < sameFiles.size(); ++i)
            for (std::size_t k = 0; k < sameFiles[i].size(); ++k)
                if (digests[i][k])
                    add(sameFiles[i][k]->position, *digests[i][k]);
    }

    std::vector<std::vector<DuplicateMember>> groups() {
        std::vector<std::vector<DuplicateMember>> result;
        const auto byPath = [this](const DuplicateMember& a, const DuplicateMember& b) {
            return *files_[a.position].path < *files_[b.position].path;
        };
        for (auto& [digest, positions] : byDigest_) {
            if (positions.size() < 2)
                continue;
            const std::string text = hex(digest);
            std::vector<DuplicateMember> group;
            group.reserve(positions.size());
            for (std::size_t position : positions)
                group.push_back({position, text});
            std::stable_sort(group.begin(), group.end(), byPath);
            result.push_back(std::move(group));
        }
        std::stable_sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
            return byPath(a.front(), b.front());
        });
        return result;
    }

private:
    std::vector<std::uint8_t>& buffer(std::size_t worker) {
        if (buffers_[worker].empty())
            buffers_[worker].resize(kHashPieceSize);
        return buffers_[worker];
    }

    Examined examineOne(const DuplicateCandidate& file, std::vector<std::uint8_t>& buffer) {
        throwIfCancelled(stop_);
        Examined result;
        std::optional<Identity> identity = firstLook(file);
        if (!identity)
            return result;
        UniqueFd fd = openSame(*file.path, *identity);
        if (!fd)
            return result;
        result.identity = *identity;
        if (static_cast<std::uint64_t>(identity->size) <= kLeadingBytes) {
            std::optional<Sha256Digest> digest =
                hashToEnd(fd.get(), buffer, stop_, observer(*file.path));
            fd.reset();
            if (digest && secondLook(*file.path, *identity)) {
                result.outcome = Examined::Outcome::hashedWhole;
                result.digest = *digest;
            }
            return result;
        }
        if (std::optional<Sha256Digest> ends = hashEnds(fd.get(), identity->size, buffer)) {
            result.outcome = Examined::Outcome::hashedEnds;
            result.digest = *ends;
        }
        return result;
    }

    // The digests of the paths of one file, each checked again before and after the read.
    std::vector<std::optional<Sha256Digest>> hashSameFile(const std::vector<const Pending*>& items,
                                                          std::vector<std::uint8_t>& buffer) {
        std::vector<std::optional<Sha256Digest>> digests(items.size());
        std::optional<Sha256Digest> known;
        for (std::size_t k = 0; k < items.size(); ++k) {
            throwIfCancelled(stop_);
            const Pending& item = *items[k];
            const DuplicateCandidate& file = files_[item.position];
            const std::string& path = *file.path;
            std::optional<Identity> now = firstLook(file);
            if (!now || now->device != item.identity.device || now->inode != item.identity.inode ||
                now->size != item.identity.size || !sameTime(now->modified, item.identity.modified))
                continue;
            std::optional<Sha256Digest> digest = known;
            if (!digest) {
                UniqueFd fd = openSame(path, *now);
                if (!fd)
                    continue;
                ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
                digest = hashToEnd(fd.get(), buffer, stop_, observer(path));
            }
            if (!digest || !secondLook(path, *now))
                continue;
            known = digest;
            digests[k] = digest;
        }
        return digests;
    }

    // The caller's observer, called one at a time whichever thread hashed the piece.
    std::function<void()> observer(const std::string& path) {
        if (!afterPiece_)
            return {};
        return [this, &path] {
            std::lock_guard lock(observerMutex_);
            afterPiece_(path);
        };
    }

    void add(std::size_t position, const Sha256Digest& digest) {
        byDigest_[digest].push_back(position);
    }

    std::span<const DuplicateCandidate> files_;
    std::stop_token stop_;
    const std::function<void(const std::string&)>& afterPiece_;
    std::mutex observerMutex_;
    const std::size_t workers_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::map<std::pair<off_t, Sha256Digest>, std::vector<Pending>> byEnds_;
    // Ordered by digest, so groups come out the same whatever the order of the hashing.
    std::map<Sha256Digest, std::vector<std::size_t>> byDigest_;
};

} // namespace

std::vector<std::vector<DuplicateMember>>
exactDuplicatePositions(std::span<const DuplicateCandidate> files, std::stop_token stop,
                        const std::function<void(const std::string& path)>& afterPiece) {
    std::unordered_map<std::int64_t, std::vector<std::size_t>> bySize;
    for (std::size_t position = 0; position < files.size(); ++position)
        bySize[files[position].size].push_back(position);

    std::vector<std::size_t> candidates;
    for (const auto& [size, positions] : bySize)
        if (positions.size() >= 2)
            candidates.insert(candidates.end(), positions.begin(), positions.end());

    Finder finder(files, stop, afterPiece);
    finder.examine(candidates);
    finder.hashSharedEnds();
    return finder.groups();
}

std::vector<std::vector<FileRecord>>
exactDuplicates(const std::vector<FileRecord>& files, std::stop_token stop,
                const std::function<void(const std::string& path)>& afterPiece) {
    std::vector<const FileRecord*> records;
    std::vector<DuplicateCandidate> candidates;
    for (const FileRecord& record : files)
        if (record.kind != FileKind::folder && record.kind != FileKind::application) {
            records.push_back(&record);
            candidates.push_back({&record.path, record.size, record.modifiedAt});
        }
    std::vector<std::vector<FileRecord>> groups;
    for (const auto& members : exactDuplicatePositions(candidates, std::move(stop), afterPiece)) {
        std::vector<FileRecord> group;
        for (const DuplicateMember& member : members) {
            FileRecord copy = *records[member.position];
            copy.sha256 = member.sha256;
            group.push_back(std::move(copy));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace tamrel
