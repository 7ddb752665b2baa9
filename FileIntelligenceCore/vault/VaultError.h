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

    explicit VaultError(Kind kind);

    // An `io` failure; `detail` is the system's error text or one of the fixed texts below.
    static VaultError io(std::string detail);
    // An `io` failure carrying the system's text for `errorNumber`.
    static VaultError ioErrno(int errorNumber);

    Kind kind() const { return kind_; }
    // The text an `io` failure carries; empty for the other kinds.
    const std::string& detail() const { return detail_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // The fixed texts of `io` failures that are not system errors.
    static constexpr const char* kRandomFailed = "Secure random generation failed.";
    static constexpr const char* kDerivationFailed = "Password derivation failed.";
    static constexpr const char* kItemLimit = "The Vault has reached its item limit.";
    static constexpr const char* kMetadataLimit = "The Vault has reached its metadata limit.";

private:
    VaultError(Kind kind, std::string detail);

    Kind kind_;
    std::string detail_;
    std::string message_;
};

} // namespace tamrel
