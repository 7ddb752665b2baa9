/*
 * Chooses the sentence a user reads for each vault failure and stores it in the error when it is
 * constructed. The kind selects the sentence; for unsupported files and unsafe storage the cause
 * selects it, and for an absent local file the cause refines it. The detail text is worked into
 * I/O messages and into some of the storage ones. Because the text is complete before the throw,
 * what() only hands out a pointer and has nothing to build.
 */
#include "vault/VaultError.h"

#include "common/SystemError.h"

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using Cause = VaultError::Cause;

// What the user is told about a file that cannot be added, by what it is.
std::string unsupportedMessage(Cause cause) {
    // The sentence depends on the cause alone; the error's detail is not passed in.
    switch (cause) {
    case Cause::folder:
        return "This is a folder, not a file. Compress it into a ZIP first, then add the ZIP.";
    case Cause::symbolicLink:
        return "This is a symbolic link. Add the file it points to instead.";
    case Cause::pipe:
        return "This is a named pipe, not a regular file: it has no content to encrypt. Choose a "
               "regular file.";
    case Cause::socket:
        return "This is a socket, not a regular file: it has no content to encrypt. Choose a "
               "regular file.";
    case Cause::device:
        return "This is a device, not a regular file. Choose a regular file.";
    case Cause::tooLarge:
        return "This file is too large for the Vault, which keeps files of up to 16 TiB.";
    case Cause::unreadable:
        return "Tamrel is not allowed to read this file. Check its permissions, then try again.";
    case Cause::originTooLong:
        return "This file's download address (its user.xdg.origin.url attribute) is longer than "
               "the 16 KB the Vault keeps with a file.";
    // Reached when the cause is unspecified or belongs to another kind, so the sentence has to fit
    // whatever was refused.
    default:
        return "Choose a regular file. Compress folders into a ZIP first. Symbolic links, named "
               "pipes, sockets and devices are not supported.";
    }
}

// What the user is told when the vault's own storage is not as the vault made it: which part,
// and what can be done. `storage` names the storage folder (and the system's error text).
std::string storageMessage(Cause cause, const std::string& storage) {
    switch (cause) {
    // LockedDirectory raises this for an empty or relative path too, as well as when opening the
    // folder reports a link or a non-folder.
    case Cause::storageNotAFolder:
        return "The Vault storage at " + storage +
               " is a symbolic link or not a folder, so Tamrel will not open it. Put the real "
               "Vault folder at that place, then reopen Tamrel.";
    case Cause::storageMissing:
        return "The Vault storage at " + storage +
               " is gone. Put the Vault folder back at that place, then reopen Tamrel.";
    case Cause::storageOwner:
        return "The Vault storage at " + storage +
               " belongs to another user, so Tamrel will not open it.";
    // Here `storage` already carries the reason: "/srv/vault: Permission denied" gives "Tamrel
    // could not open the Vault storage at /srv/vault: Permission denied."
    case Cause::storageUnopenable:
        return "Tamrel could not open the Vault storage at " + storage + ".";
    // `storage` must be the bare folder path, because the lock file's name is appended to it:
    // "/srv/vault" becomes "/srv/vault/.vault-lock".
    case Cause::lockFile:
        return "The Vault's lock file " + storage +
               "/.vault-lock is not a plain file that Tamrel can open. It holds no data: remove "
               "it, then try again.";
    // This sentence and the next leave `storage` out; openRegular throws both causes without a
    // detail.
    case Cause::manifestFile:
        return "The Vault's list of files is not a plain file (it is a folder, or a file with a "
               "second name), so Tamrel will not read it. Nothing in the Vault was changed.";
    case Cause::itemFile:
        return "This file's encrypted copy is not a plain file (it is a folder, or a file with a "
               "second name), so Tamrel will not read it. No restored file was saved.";
    default:
        return "This location is not safe for a Vault operation. Choose a normal folder or file.";
    }
}

// Every user-facing sentence of the vault store, in one place.
std::string messageFor(Kind kind, Cause cause, const std::string& detail) {
    // Every kind has a case and there is no default, so a compiler that checks switches over enums
    // can point out a kind added without a sentence.
    switch (kind) {
    case Kind::io:
        return "The Vault could not finish: " + detail;
    case Kind::locked:
        return "Unlock your Vault first.";
    case Kind::alreadyCreated:
        return "A Vault already exists here. Unlock it with its password.";
    // The minimum length is written out in the text, so it has to change together with the rule
    // that raises this kind.
    case Kind::passwordTooShort:
        return "Use a password or passphrase with at least 12 characters.";
    // One sentence covers both, since a wrong key and altered data fail GCM's tag check in the
    // same way. deriveMasterKey also raises this kind for an overlong password.
    case Kind::invalidPasswordOrDamagedVault:
        return "The password is incorrect, or the Vault metadata is damaged.";
    case Kind::invalidFormat:
        return "This Vault format is unsupported or damaged.";
    case Kind::unsupportedFile:
        return unsupportedMessage(cause);
    case Kind::notAvailableLocally:
        // Only the cause `missing` means the file is gone; any other cause gets the advice to
        // download it first.
        if (cause == Cause::missing)
            return "This file is no longer there: it was moved or deleted after it was chosen.";
        return "This file is not available locally. Download it in Files first, then add it to "
               "the Vault.";
    case Kind::sourceChanged:
        return "The original changed while it was being encrypted. Try again when it is no "
               "longer being edited.";
    case Kind::destinationExists:
        return "A file already exists at that destination. Choose another name.";
    case Kind::unsafePath:
        return storageMessage(cause, detail);
    // LockedDirectory takes its lock without waiting, so a lock held elsewhere leads here at once.
    case Kind::busy:
        return "Another Vault operation is using this storage. Try again in a moment.";
    case Kind::itemNotFound:
        return "This file is no longer in the Vault.";
    case Kind::damagedFile:
        return "The encrypted file is damaged or incomplete. No restored file was saved.";
    }
    // Reached only by a value outside the enumerators; it also gives the function a return on
    // every path.
    return "The Vault could not finish: " + detail;
}

} // namespace

// The unspecified cause selects the general sentence for kinds that look at the cause, and the
// detail stays empty.
VaultError::VaultError(Kind kind) : VaultError(kind, Cause::unspecified) {}

// Members are initialised in the order the class declares them, not the order written here.
// `message_` is declared last, so `detail_` already holds the moved text when messageFor reads it;
// declaring `message_` earlier would read members not yet initialised.
VaultError::VaultError(Kind kind, Cause cause, std::string detail)
    : kind_(kind), cause_(cause), detail_(std::move(detail)),
      message_(messageFor(kind_, cause_, detail_)) {}

// No full stop is added, so `detail` should bring its own: kRandomFailed gives "The Vault could
// not finish: Secure random generation failed."
VaultError VaultError::io(std::string detail) {
    return VaultError(Kind::io, Cause::unspecified, std::move(detail));
}

// The number is taken as an argument, so a caller has to pass errno before another call can
// overwrite it.
VaultError VaultError::ioErrno(int errorNumber) {
    // The system's text says what went wrong; the advice says what the user can do about it.
    return io(errorText(errorNumber) + ". " + writeFailureAdvice(errorNumber));
}

} // namespace tamrel
