#pragma once

#include "vault/SecureBuffer.h"
#include "vault/VaultFormat.h"
#include "vault/VaultItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// The encrypted vault in one directory, under a password that is never stored. Holds the master
// key in locked memory while unlocked. Every public operation holds the store's mutex for its
// whole duration, and every operation that touches the directory holds the directory's
// ".vault-lock" advisory lock, so a second store or process on the same directory gets `busy`.
// Failures are VaultError; cancellation through the stop token throws Cancelled; creating a
// missing vault directory can fail with std::system_error.
class VaultStore {
public:
    // Remembers the directory (standardised); touches nothing on disk. Starts locked.
    explicit VaultStore(std::string directory);
    virtual ~VaultStore();
    VaultStore(const VaultStore&) = delete;
    VaultStore& operator=(const VaultStore&) = delete;

    const std::string& directory() const { return directory_; }

    // notCreated when nothing is at the directory or it holds no data; else locked or unlocked
    // by whether the key is held, once the manifest file has been checked. Like create() and
    // unlock(), it first removes what an import or a manifest write that was killed left behind.
    VaultStatus status();

    // Creates a vault in an empty or missing directory with a password of at least 12
    // characters; the store is then unlocked. Returns the (empty) item list.
    std::vector<VaultItem> create(const std::string& password, std::stop_token stop = {});

    // Drops any held key, then opens the manifest with the password; the key is kept only when
    // that succeeds. Returns the items in stored order. Once the manifest is open, removes the
    // encrypted copies of this vault that it does not list (an import killed after its copy took
    // its name, before the manifest listed it).
    std::vector<VaultItem> unlock(const std::string& password, std::stop_token stop = {});

    // Forgets the key (wiping it). Never fails and never touches the disk.
    void lock();

    // The items in stored order, read afresh from the manifest.
    std::vector<VaultItem> items();

    // Encrypts a copy of the regular file at the absolute `path` into the vault. The original is
    // never modified. Returns the new item, which the manifest lists last.
    VaultItem importFile(const std::string& path, std::stop_token stop = {});

    // Restores item `id` as a new file at the absolute `destination` (mode 0600), with its saved
    // origin attribute. Never replaces anything, and leaves nothing at or beside the destination
    // unless the whole content was verified.
    void exportFile(const std::string& id, const std::string& destination,
                    std::stop_token stop = {});

protected:
    // For tests only: a cheaper key derivation (the round count is stored in the manifest file,
    // so a vault made with it opens only with it), the named-temporary path of exports, and an
    // observer of processed chunks.
    enum class Stage { encrypt, verify, restore };
    struct Tuning {
        std::uint32_t iterations = vaultformat::kIterations;
        bool unnamedExportTemporaries = true;
    };
    VaultStore(std::string directory, Tuning tuning);
    virtual void chunkProcessed(Stage stage, std::uint64_t index);
    // The steps of an import once its encrypted copy is whole: the copy took its name, and the
    // manifest that lists it is written beside the old one, which it is about to replace.
    enum class ImportStep { copyNamed, manifestWritten };
    virtual void importReached(ImportStep step);

private:
    vaultformat::Envelope readEnvelope(int directoryFd) const;
    std::vector<VaultItem> openManifest(const vaultformat::Envelope& envelope,
                                        const SecureBuffer& key) const;
    // Writes the manifest beside the old one, calls `written` (when given), then puts it in the
    // old one's place.
    void writeManifest(const std::vector<VaultItem>& items, const std::string& salt,
                       const SecureBuffer& key, int directoryFd, std::stop_token stop,
                       const std::function<void()>& written = {}) const;
    const SecureBuffer& heldKey() const;

    std::mutex mutex_;
    std::string directory_;
    Tuning tuning_;
    std::unique_ptr<SecureBuffer> key_;
};

} // namespace tamrel
