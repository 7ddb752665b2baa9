#include "vault/VaultError.h"

#include "common/SystemError.h"

namespace tamrel {
namespace {

// Every user-facing sentence of the vault store, in one place.
std::string messageFor(VaultError::Kind kind, const std::string& detail) {
    using Kind = VaultError::Kind;
    switch (kind) {
    case Kind::io:
        return "The Vault could not finish: " + detail;
    case Kind::locked:
        return "Unlock your Vault first.";
    case Kind::alreadyCreated:
        return "A Vault already exists here. Unlock it with its password.";
    case Kind::passwordTooShort:
        return "Use a password or passphrase with at least 12 characters.";
    case Kind::invalidPasswordOrDamagedVault:
        return "The password is incorrect, or the Vault metadata is damaged.";
    case Kind::invalidFormat:
        return "This Vault format is unsupported or damaged.";
    case Kind::unsupportedFile:
        return "Choose a regular file. Compress folders, app bundles, aliases or files with "
               "resource forks into a ZIP first. Symbolic links are not supported.";
    case Kind::notAvailableLocally:
        return "This file is not available locally. Download it in Files first, then add it to "
               "the Vault.";
    case Kind::sourceChanged:
        return "The original changed while it was being encrypted. Try again when it is no "
               "longer being edited.";
    case Kind::destinationExists:
        return "A file already exists at that destination. Choose another name.";
    case Kind::unsafePath:
        return "This location is not safe for a Vault operation. Choose a normal folder or file.";
    case Kind::busy:
        return "Another Vault operation is using this storage. Try again in a moment.";
    case Kind::itemNotFound:
        return "This file is no longer in the Vault.";
    case Kind::damagedFile:
        return "The encrypted file is damaged or incomplete. No restored file was saved.";
    }
    return "The Vault could not finish: " + detail;
}

} // namespace

VaultError::VaultError(Kind kind) : VaultError(kind, {}) {}

VaultError::VaultError(Kind kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), message_(messageFor(kind_, detail_)) {}

VaultError VaultError::io(std::string detail) {
    return VaultError(Kind::io, std::move(detail));
}

VaultError VaultError::ioErrno(int errorNumber) {
    return io(errorText(errorNumber));
}

} // namespace tamrel
