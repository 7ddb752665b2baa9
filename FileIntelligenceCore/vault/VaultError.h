#pragma once

#include <exception>
#include <string>

namespace tamrel {

// The vault store's error. what() is the complete sentence the vault screens show unchanged.
class VaultError : public std::exception {
public:
    enum class Kind {
        io,
        locked,
        alreadyCreated,
        passwordTooShort,
        invalidPasswordOrDamagedVault,
        invalidFormat,
        unsupportedFile,
        notAvailableLocally,
        sourceChanged,
        destinationExists,
        unsafePath,
        busy,
        itemNotFound,
        damagedFile,
    };

    // What exactly was refused, where one kind covers several things that each need their own
    // sentence: the kinds of file Linux has that hold no plain content, and the parts of the
    // vault's own storage that are not what the vault made.
    enum class Cause {
        unspecified,
        // unsupportedFile
        folder,
        symbolicLink,
        pipe,
        socket,
        device,
        tooLarge,
        unreadable,
        originTooLong,
        // notAvailableLocally
        missing,
        // unsafePath
        storageNotAFolder,
        storageMissing,
        storageOwner,
        storageUnopenable,
        lockFile,
        manifestFile,
        itemFile,
    };

    explicit VaultError(Kind kind);
    // `detail`: the vault's storage folder for the storage causes (for storageUnopenable
    // followed by ": " and the system's error text); empty otherwise.
    VaultError(Kind kind, Cause cause, std::string detail = {});

    // An `io` failure; `detail` is the system's error text or one of the fixed texts below.
    static VaultError io(std::string detail);
    // An `io` failure carrying the system's text for `errorNumber`.
    static VaultError ioErrno(int errorNumber);

    Kind kind() const { return kind_; }
    Cause cause() const { return cause_; }
    // The text an `io` failure carries, or the storage a storage cause names; else empty.
    const std::string& detail() const { return detail_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // The fixed texts of `io` failures that are not system errors.
    static constexpr const char* kRandomFailed = "Secure random generation failed.";
    static constexpr const char* kDerivationFailed = "Password derivation failed.";
    static constexpr const char* kItemLimit = "The Vault has reached its item limit.";
    static constexpr const char* kMetadataLimit = "The Vault has reached its metadata limit.";

private:
    Kind kind_;
    Cause cause_ = Cause::unspecified;
    std::string detail_;
    std::string message_;
};

} // namespace tamrel
