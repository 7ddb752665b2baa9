/*
 * Pins the sentences that a failed vault operation shows. Most kinds here get their whole text
 * from the kind alone, while io failures are put together: a common opening, then either a given
 * text or the system's words for an errno value with advice after them. The comparisons are exact,
 * so a change of wording must be made here as well.
 */
#include "vault/VaultError.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;

// io is left out of the table because its text depends on the detail it carries. A wrong password
// and damaged metadata share one sentence, since authenticated decryption fails in the same way
// for both.
TEST(VaultError, EveryKindHasItsSentence) {
    const std::pair<Kind, const char*> table[] = {
        {Kind::locked, "Unlock your Vault first."},
        {Kind::alreadyCreated, "A Vault already exists here. Unlock it with its password."},
        {Kind::passwordTooShort, "Use a password or passphrase with at least 12 characters."},
        {Kind::invalidPasswordOrDamagedVault,
         "The password is incorrect, or the Vault metadata is damaged."},
        {Kind::invalidFormat, "This Vault format is unsupported or damaged."},
        {Kind::unsupportedFile,
         "Choose a regular file. Compress folders into a ZIP first. Symbolic links, named pipes, "
         "sockets and devices are not supported."},
        {Kind::notAvailableLocally, "This file is not available locally. Download it in Files "
                                    "first, then add it to the Vault."},
        {Kind::sourceChanged, "The original changed while it was being encrypted. Try again "
                              "when it is no longer being edited."},
        {Kind::destinationExists,
         "A file already exists at that destination. Choose another name."},
        {Kind::unsafePath,
         "This location is not safe for a Vault operation. Choose a normal folder or file."},
        {Kind::busy, "Another Vault operation is using this storage. Try again in a moment."},
        {Kind::itemNotFound, "This file is no longer in the Vault."},
        {Kind::damagedFile,
         "The encrypted file is damaged or incomplete. No restored file was saved."},
    };
    // what() returns a const char*, and EXPECT_EQ would compare addresses where EXPECT_STREQ
    // compares the characters.
    for (const auto& [kind, message] : table)
        EXPECT_STREQ(VaultError(kind).what(), message);
}

TEST(VaultError, IoCarriesItsText) {
    EXPECT_STREQ(VaultError::io(VaultError::kItemLimit).what(),
                 "The Vault could not finish: The Vault has reached its item limit.");
    // A full disk has no kind of its own; its text is what tells it from other system failures.
    EXPECT_EQ(VaultError::ioErrno(ENOSPC).kind(), Kind::io);
}

// A system failure says what happened and what the user can do about it.
TEST(VaultError, ASystemFailureSaysWhatToDo) {
    // The middle part is the C library's message for the errno, so the strings expect glibc's
    // English wording. EPERM and EACCES differ there but share their advice. EBUSY gives an io
    // sentence, not the one for Kind::busy.
    const std::vector<std::pair<int, const char*>> table{
        {ENOSPC, "The Vault could not finish: No space left on device. Free some space on that "
                 "disk, then try again."},
        {EPERM, "The Vault could not finish: Operation not permitted. Tamrel is not allowed to "
                "write there: choose a folder of your own, or check the folder's permissions, "
                "then try again."},
        {EACCES, "The Vault could not finish: Permission denied. Tamrel is not allowed to write "
                 "there: choose a folder of your own, or check the folder's permissions, then "
                 "try again."},
        {EROFS, "The Vault could not finish: Read-only file system. That disk is read-only: "
                "choose a folder on another disk."},
        {ENAMETOOLONG, "The Vault could not finish: File name too long. Choose a shorter name, "
                       "or a folder nearer the top, then try again."},
        {EBUSY, "The Vault could not finish: Device or resource busy. Try again; if it fails "
                "again, choose another folder."},
    };
    for (const auto& [error, message] : table)
        EXPECT_STREQ(VaultError::ioErrno(error).what(), message) << error;
}

} // namespace
} // namespace tamrel
