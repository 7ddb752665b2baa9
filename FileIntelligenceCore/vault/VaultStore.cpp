/*
 * Keeps files encrypted in one directory under a key derived from a password. create and unlock
 * place the master key in key_, lock drops it, and listing, importing and exporting throw `locked`
 * without it. Work on the vault's files runs under mutex_ and then a LockedDirectory, so threads
 * and other processes take turns, and the manifest is read from disk again each time, not cached.
 * An item exists once the manifest lists it: an import names its finished item file first and
 * replaces the manifest last, and unlock removes item files left between those two steps.
 */
#include "vault/VaultStore.h"

#include "common/Cancelled.h"
#include "common/Date.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "common/Unicode.h"
#include "index/IndexingPolicy.h"
#include "platform/ExtendedAttributes.h"
#include "vault/ItemFile.h"
#include "vault/VaultCrypto.h"
#include "vault/VaultError.h"
#include "vault/VaultFiles.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <future>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using Cause = VaultError::Cause;
namespace format = vaultformat;

// The extended attribute that stands for the download origin marker on Linux.
constexpr const char* kQuarantineAttribute = xattr::kOriginUrl;

// Counted in graphemes, so a letter with a combining accent is one character. Only create applies
// it; unlock accepts a password of any length and lets decryption decide.
constexpr std::size_t kMinimumPasswordCharacters = 12;

// A view, not a copy: the text must stay alive and unchanged in size while the span is in use.
std::span<const std::uint8_t> storeBytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Wipes a string that held plaintext when it goes out of scope.
struct WipeOnExit {
    // Only the buffer held at destruction is wiped, so the string must not grow or be reassigned
    // while guarded. Declare the guard after the string, so that it is destroyed first.
    std::string& text;
    ~WipeOnExit() { OPENSSL_cleanse(text.data(), text.size()); }
};

// The change time catches edits whose modification time was set back afterwards. It also moves on
// a chmod or a new link, so those count as a change too.
bool sameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// What a file that is not a regular one is, for the sentence that refuses it.
Cause specialFileCause(mode_t mode) {
    if (S_ISDIR(mode))
        return Cause::folder;
    if (S_ISLNK(mode))
        return Cause::symbolicLink;
    if (S_ISFIFO(mode))
        return Cause::pipe;
    if (S_ISSOCK(mode))
        return Cause::socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Cause::device;
    return Cause::unspecified;
}

// An absolute path whose last component is an acceptable name; else unsafePath.
std::string checkedLocation(const std::string& path) {
    if (path.empty() || path.front() != '/')
        throw VaultError(Kind::unsafePath);
    // The name is checked after standardizing, so the name that passes is the one callers go on to
    // use.
    std::string standardized = paths::standardize(path);
    if (!format::validFilename(paths::lastComponent(standardized)))
        throw VaultError(Kind::unsafePath);
    return standardized;
}

// True when `path`, with its links resolved, is the vault directory or lies inside it.
bool insideVault(const std::string& path, const std::string& vaultDirectory) {
    // Both sides are resolved, so reaching the vault through a link in either path is still
    // noticed.
    return paths::isSameOrInside(paths::resolveSymlinks(path),
                                 paths::resolveSymlinks(vaultDirectory));
}

// Removes the item files the manifest does not list: an import killed after its copy took its
// name and before the manifest listed it leaves one behind, which nothing can open. Only with the
// directory's lock held, which every import holds for its whole length, so no copy is another
// import's work in progress. Only a whole item file sealed with this vault's key goes, under its
// one name: anything else named like an item (another vault's, a second name) stays.
void removeUnlistedItemFiles(int directoryFd, const std::vector<VaultItem>& items,
                             const SecureBuffer& key) {
    std::unordered_set<std::string> listed;
    for (const VaultItem& item : items)
        listed.insert(item.id);
    for (const std::string& id : vaultfiles::itemFileIds(directoryFd)) {
        if (listed.contains(id))
            continue;
        const std::string name = format::itemFileName(id);
        // O_NONBLOCK keeps a pipe carrying an item's name from blocking the open; the checks below
        // then skip it.
        const UniqueFd fd(
            ::openat(directoryFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_nlink != 1)
            continue;
        const auto itemKey = vaultcrypto::deriveItemKey(key, id);
        if (itemfile::isWholeItemOf(fd.get(), id, *itemKey))
            ::unlinkat(directoryFd, name.c_str(), 0);
    }
}

} // namespace

VaultStore::VaultStore(std::string directory) : VaultStore(std::move(directory), Tuning{}) {}

// tuning.iterations must equal the count the vault was created with, because readEnvelope refuses
// an envelope with a different one.
VaultStore::VaultStore(std::string directory, Tuning tuning)
    : directory_(directory.empty() ? std::string() : paths::standardize(directory)),
      tuning_(tuning) {}

VaultStore::~VaultStore() = default;

// Runs from the progress callbacks of importFile and exportFile while mutex_ and the vault lock
// are held, so time spent here prolongs both.
void VaultStore::chunkProcessed(Stage, std::uint64_t) {}

// At copyNamed the item file has its final name but is not yet listed. At manifestWritten the new
// manifest is synced under its temporary name and the old one is still in force.
void VaultStore::importReached(ImportStep) {}

// The reference points into key_ and is valid only while the caller holds mutex_, since lock and
// unlock reset the key.
const SecureBuffer& VaultStore::heldKey() const {
    if (!key_)
        throw VaultError(Kind::locked);
    return *key_;
}

VaultStatus VaultStore::status() {
    std::lock_guard guard(mutex_);
    struct stat existing {};
    // A missing directory is answered here because LockedDirectory, told not to create one, would
    // throw instead.
    if (::stat(directory_.c_str(), &existing) != 0)
        return VaultStatus::notCreated;
    vaultfiles::LockedDirectory directory(directory_, false);
    vaultfiles::removeInterruptedWork(directory.fd());
    struct stat manifest {};
    if (::fstatat(directory.fd(), format::kManifestName, &manifest, AT_SYMLINK_NOFOLLOW) != 0) {
        // Data without a manifest is reported as damage, not as "not created", so that leftover
        // item files are not mistaken for an empty place.
        if (vaultfiles::directoryHasNoData(directory.fd()))
            return VaultStatus::notCreated;
        throw VaultError(Kind::invalidFormat);
    }
    // Called for its checks alone: a damaged envelope throws here. The held key is not tried
    // against the manifest.
    readEnvelope(directory.fd());
    return key_ ? VaultStatus::unlocked : VaultStatus::locked;
}

std::vector<VaultItem> VaultStore::create(const std::string& password, std::stop_token stop) {
    std::lock_guard guard(mutex_);
    // Checked before the directory is made, so a short password leaves the disk untouched.
    if (unicode::graphemeCount(password) < kMinimumPasswordCharacters)
        throw VaultError(Kind::passwordTooShort);
    vaultfiles::LockedDirectory directory(directory_, true);
    // Must precede the directoryHasNoData check: the temporary manifest of a killed create would
    // otherwise count as data and block every new attempt.
    vaultfiles::removeInterruptedWork(directory.fd());
    struct stat manifest {};
    // Without following links, an entry of that name counts as existing even if it is a dangling
    // link.
    if (::fstatat(directory.fd(), format::kManifestName, &manifest, AT_SYMLINK_NOFOLLOW) == 0)
        throw VaultError(Kind::alreadyCreated);
    if (!vaultfiles::directoryHasNoData(directory.fd()))
        throw VaultError(Kind::invalidFormat);
    std::string salt(format::kSaltSize, '\0');
    vaultcrypto::randomBytes({reinterpret_cast<std::uint8_t*>(salt.data()), salt.size()});
    auto key = vaultcrypto::deriveMasterKey(password, storeBytesOf(salt), tuning_.iterations);
    throwIfCancelled(stop);
    writeManifest({}, salt, *key, directory.fd(), stop);
    // The key is kept only once the manifest is in place, so a failed or cancelled create does not
    // leave this store unlocked with a key that no manifest uses.
    key_ = std::move(key);
    return {};
}

std::vector<VaultItem> VaultStore::unlock(const std::string& password, std::stop_token stop) {
    std::lock_guard guard(mutex_);
    key_.reset(); // a failed unlock always leaves the store locked
    vaultfiles::LockedDirectory directory(directory_, false);
    vaultfiles::removeInterruptedWork(directory.fd());
    const format::Envelope envelope = readEnvelope(directory.fd());
    auto key =
        vaultcrypto::deriveMasterKey(password, storeBytesOf(envelope.salt), tuning_.iterations);
    // This is the password test: a key derived from a wrong password fails the manifest's
    // authentication.
    auto items = openManifest(envelope, *key);
    throwIfCancelled(stop);
    // Deletion waits until the manifest has been authenticated, since both the list of items to
    // keep and the key that recognizes leftovers depend on it.
    removeUnlistedItemFiles(directory.fd(), items, *key);
    key_ = std::move(key);
    return items;
}

void VaultStore::lock() {
    std::lock_guard guard(mutex_);
    key_.reset();
}

// Reading from disk each time shows items that another process imported since this store was
// unlocked.
std::vector<VaultItem> VaultStore::items() {
    std::lock_guard guard(mutex_);
    const SecureBuffer& key = heldKey();
    vaultfiles::LockedDirectory directory(directory_, false);
    return openManifest(readEnvelope(directory.fd()), key);
}

VaultItem VaultStore::importFile(const std::string& path, std::stop_token stop) {
    std::lock_guard guard(mutex_);
    const SecureBuffer& key = heldKey();
    const std::string source = checkedLocation(path);
    if (insideVault(source, directory_))
        throw VaultError(Kind::unsafePath);

    struct stat linkStatus {};
    // Looking before opening lets devices, pipes and links be refused with their own cause,
    // without the side effects an open can have.
    if (::lstat(source.c_str(), &linkStatus) != 0) {
        if (errno == EACCES)
            throw VaultError(Kind::unsupportedFile, Cause::unreadable);
        throw VaultError(Kind::notAvailableLocally, Cause::missing);
    }
    if (!S_ISREG(linkStatus.st_mode))
        throw VaultError(Kind::unsupportedFile, specialFileCause(linkStatus.st_mode));
    if (!IndexingPolicy::isAvailableLocally(source))
        throw VaultError(Kind::notAvailableLocally);

    // The file may be swapped after the lstat: O_NOFOLLOW then fails with ELOOP on a link, and
    // O_NONBLOCK avoids waiting on a pipe.
    UniqueFd sourceFd(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!sourceFd) {
        const int error = errno;
        throw VaultError(Kind::unsupportedFile, error == EACCES || error == EPERM
                                                    ? Cause::unreadable
                                                : error == ELOOP ? Cause::symbolicLink
                                                                 : Cause::unspecified);
    }
    // Taken from the open descriptor, this is the reference for the whole import: its size goes
    // into the encoding, and the later checks compare against it.
    struct stat identity {};
    if (::fstat(sourceFd.get(), &identity) != 0)
        throw VaultError(Kind::unsupportedFile);
    if (!S_ISREG(identity.st_mode))
        throw VaultError(Kind::unsupportedFile, specialFileCause(identity.st_mode));
    if (identity.st_size > format::kMaximumItemSize)
        throw VaultError(Kind::unsupportedFile, Cause::tooLarge);
    // Linux has neither alias files nor resource forks: a symbolic link is refused above as an
    // alias would be, and an attribute named after another system's fork is no content of the
    // file. A file system without user attributes reads as "no attribute".
    auto quarantine = xattr::read(sourceFd.get(), kQuarantineAttribute);
    // decodeManifest refuses longer values, so storing one would make the whole manifest
    // unreadable, not just this item.
    if (quarantine && quarantine->size() > format::kMaximumQuarantineSize)
        throw VaultError(Kind::unsupportedFile, Cause::originTooLong);

    vaultfiles::LockedDirectory directory(directory_, false);
    const format::Envelope envelope = readEnvelope(directory.fd());
    std::vector<VaultItem> items = openManifest(envelope, key);
    // Leaves room for one more: with 99,999 items the new one becomes number 100,000, the most
    // decodeManifest accepts.
    if (items.size() >= format::kMaximumItems)
        throw VaultError::io(VaultError::kItemLimit);

    VaultItem item;
    item.id = newUuid();
    const std::string finalName = format::itemFileName(item.id);
    // The prefix lets removeInterruptedWork recognize the partial file if the process is killed
    // before the rename.
    auto temporary =
        vaultfiles::TemporaryFile::named(directory.fd(), format::kImportPrefix + newUuid());
    const auto itemKey = vaultcrypto::deriveItemKey(key, item.id);
    item.sha256 =
        itemfile::encode(sourceFd.get(), temporary.fd(), item.id, identity.st_size, *itemKey, stop,
                         [this](std::uint64_t index) { chunkProcessed(Stage::encrypt, index); });
    // Bytes beyond the size taken at the start mean that the file grew while it was being read.
    if (vaultfiles::hasMoreBytes(sourceFd.get()))
        throw VaultError(Kind::sourceChanged);
    struct stat after {};
    struct stat afterPath {};
    // The descriptor reveals edits made in place; the path reveals a file replaced by a rename,
    // which leaves the open one's contents untouched.
    if (::fstat(sourceFd.get(), &after) != 0 || ::lstat(source.c_str(), &afterPath) != 0 ||
        !sameIdentity(identity, after) || !sameIdentity(identity, afterPath))
        throw VaultError(Kind::sourceChanged);

    // The name already passed validFilename in checkedLocation, so decodeManifest will accept it.
    // The item is filled in before the read-back because decrypt takes it as an argument.
    item.name = paths::lastComponent(source);
    item.size = identity.st_size;
    item.importedAt = currentDate();
    item.quarantine = std::move(quarantine);

    // The flush to disk and the read-back check of the item file run side by side: the check
    // reads from the page cache while the disk catches up. Both must succeed before the rename;
    // a failed flush is reported first.
    const int temporaryFd = temporary.fd();
    // errno belongs to a thread, so the task returns it as its result. The descriptor is captured
    // by value and stays open because `temporary` outlives the wait below.
    auto flushed = std::async(std::launch::async,
                              [temporaryFd] { return ::fsync(temporaryFd) == 0 ? 0 : errno; });
    // A verification failure is held back, so that the flush is always waited for and its error
    // can be reported first.
    std::exception_ptr verifyFailure;
    try {
        // Encoding and reading back share one file offset, so it has to return to the start. The
        // -1 stands where exportFile passes its output descriptor: the check writes no plaintext.
        if (::lseek(temporaryFd, 0, SEEK_SET) != 0)
            throw VaultError::ioErrno(errno);
        itemfile::decrypt(temporaryFd, item, *itemKey, -1, stop,
                          [this](std::uint64_t index) { chunkProcessed(Stage::verify, index); });
    } catch (...) {
        verifyFailure = std::current_exception();
    }
    if (const int error = flushed.get(); error != 0)
        throw VaultError::ioErrno(error);
    if (verifyFailure)
        std::rethrow_exception(verifyFailure);
    throwIfCancelled(stop);
    if (const int error = temporary.publishExclusive(finalName); error != 0)
        throw VaultError::ioErrno(error);
    importReached(ImportStep::copyNamed);

    items.push_back(item);
    try {
        // The existing salt is reused because the held key was derived from it: under a new salt
        // the same password would yield a different key. Replacing the manifest is the last step
        // that can throw, so an exception here means the old one still stands.
        writeManifest(items, envelope.salt, key, directory.fd(), stop,
                      [this] { importReached(ImportStep::manifestWritten); });
    } catch (...) {
        // The manifest still lists the old items: the new item file must not outlive it.
        ::unlinkat(directory.fd(), finalName.c_str(), 0);
        throw;
    }
    return item;
}

void VaultStore::exportFile(const std::string& id, const std::string& destination,
                            std::stop_token stop) {
    std::lock_guard guard(mutex_);
    const SecureBuffer& key = heldKey();
    const std::string target = checkedLocation(destination);
    const std::string folder = paths::parent(target);
    const std::string name = paths::lastComponent(target);
    // The folder is tested rather than the target, which normally does not exist yet.
    if (insideVault(folder, directory_))
        throw VaultError(Kind::unsafePath);

    vaultfiles::LockedDirectory directory(directory_, false);
    const auto items = openManifest(readEnvelope(directory.fd()), key);
    // An id in lower case still finds its item; text that is not a UUID matches nothing and ends
    // as itemNotFound.
    const auto wanted = canonicalUuid(id);
    const auto found = std::find_if(items.begin(), items.end(), [&](const VaultItem& item) {
        return wanted && item.id == *wanted;
    });
    if (found == items.end())
        throw VaultError(Kind::itemNotFound);
    const VaultItem& item = *found;
    const UniqueFd itemFd = vaultfiles::openRegular(directory.fd(), format::itemFileName(item.id));

    // Later steps work relative to this descriptor, so renaming the folder during the export does
    // not send the file elsewhere.
    const UniqueFd folderFd(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd)
        throw VaultError(Kind::unsafePath);
    struct stat existing {};
    // Saves decrypting a large item in vain. The name can still be taken meanwhile, which
    // publishExclusive reports as EEXIST below.
    if (::fstatat(folderFd.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        throw VaultError(Kind::destinationExists);

    // An unnamed temporary has no name until it is complete and verified, so an interrupted
    // export (even a killed process) leaves no decrypted file behind.
    const std::string fallbackName = format::kRestorePrefix + newUuid();
    auto temporary = tuning_.unnamedExportTemporaries
                         ? vaultfiles::TemporaryFile::unnamedOr(folderFd.get(), fallbackName)
                         : vaultfiles::TemporaryFile::named(folderFd.get(), fallbackName);
    const auto itemKey = vaultcrypto::deriveItemKey(key, item.id);
    // If this throws, the destructor of `temporary` discards the partial plaintext.
    itemfile::decrypt(itemFd.get(), item, *itemKey, temporary.fd(), stop,
                      [this](std::uint64_t index) { chunkProcessed(Stage::restore, index); });
    if (item.quarantine) {
        // The attribute is set before the file gets its name, so nobody can find the exported file
        // in the folder while its origin marker is still pending.
        try {
            xattr::write(temporary.fd(), kQuarantineAttribute, *item.quarantine);
        } catch (const std::system_error& error) {
            // A destination file system without user attributes keeps the file without it.
            const int code = error.code().value();
            if (code != ENOTSUP && code != EOPNOTSUPP)
                throw VaultError::ioErrno(code);
        }
    }
    throwIfCancelled(stop);
    // Synced before it is named, so that a crash does not leave the final name on incomplete
    // contents. Cancellation is checked on both sides because flushing a large file can take long.
    temporary.sync();
    throwIfCancelled(stop);
    if (const int error = temporary.publishExclusive(name); error != 0) {
        if (error == EEXIST)
            throw VaultError(Kind::destinationExists);
        throw VaultError::ioErrno(error);
    }
    ::fsync(folderFd.get());
}

format::Envelope VaultStore::readEnvelope(int directoryFd) const {
    const UniqueFd fd = vaultfiles::openRegular(directoryFd, format::kManifestName);
    struct stat status {};
    // The size is bounded before the buffer is allocated, so an oversized file costs no memory.
    if (::fstat(fd.get(), &status) != 0 || status.st_size < 1 ||
        static_cast<std::uint64_t>(status.st_size) > format::kMaximumManifestFileSize)
        throw VaultError(Kind::invalidFormat);
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    vaultfiles::readExactly(fd.get(), reinterpret_cast<std::uint8_t*>(text.data()), text.size(),
                            Kind::invalidFormat);
    // Together with the exact read above, this refuses a file whose length no longer matches the
    // size just measured.
    if (vaultfiles::hasMoreBytes(fd.get()))
        throw VaultError(Kind::invalidFormat);
    return format::decodeEnvelope(text, tuning_.iterations);
}

std::vector<VaultItem> VaultStore::openManifest(const format::Envelope& envelope,
                                                const SecureBuffer& key) const {
    const std::string aad = format::manifestAad(envelope.salt);
    const std::span<const std::uint8_t> box = storeBytesOf(envelope.sealedManifest);
    // Cannot wrap below zero: decodeEnvelope refuses a sealed manifest shorter than the overhead.
    SecureBuffer plaintext(box.size() - vaultcrypto::kSealOverhead);
    vaultcrypto::GcmCipher cipher(key);
    // A wrong password and a tampered manifest are deliberately not told apart.
    if (!cipher.open(storeBytesOf(aad), box, plaintext.data()))
        throw VaultError(Kind::invalidPasswordOrDamagedVault);
    return format::decodeManifest(
        {reinterpret_cast<const char*>(plaintext.data()), plaintext.size()});
}

void VaultStore::writeManifest(const std::vector<VaultItem>& items, const std::string& salt,
                               const SecureBuffer& key, int directoryFd, std::stop_token stop,
                               const std::function<void()>& written) const {
    std::string plaintext = format::encodeManifest(items);
    const WipeOnExit wipe{plaintext};
    format::Envelope envelope;
    envelope.iterations = tuning_.iterations;
    envelope.salt = salt;
    envelope.sealedManifest.resize(plaintext.size() + vaultcrypto::kSealOverhead);
    vaultcrypto::GcmCipher cipher(key);
    cipher.seal(storeBytesOf(format::manifestAad(salt)), storeBytesOf(plaintext),
                reinterpret_cast<std::uint8_t*>(envelope.sealedManifest.data()));
    const std::string text = format::encodeEnvelope(envelope);
    // The limit applies to the encoded text, as in readEnvelope, which would refuse a larger file.
    // Base64 adds a third, so the sealed manifest itself must stay below 24 MiB.
    if (text.size() > format::kMaximumManifestFileSize)
        throw VaultError::io(VaultError::kMetadataLimit);

    auto temporary =
        vaultfiles::TemporaryFile::named(directoryFd, format::kMetadataPrefix + newUuid());
    vaultfiles::writeAll(temporary.fd(), storeBytesOf(text));
    // The contents must reach the disk before the rename; otherwise a crash could leave the
    // manifest's name on an incomplete file.
    temporary.sync();
    // The last point at which a stop request takes effect; the old manifest is still in place.
    throwIfCancelled(stop);
    if (written)
        written();
    // The rename is the moment the change takes effect: readers find either the whole old manifest
    // or the whole new one. Syncing the directory afterwards makes the rename itself durable.
    temporary.publishReplacing(format::kManifestName);
    ::fsync(directoryFd);
}

} // namespace tamrel
