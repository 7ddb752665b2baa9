#include "VaultTestSupport.h"
#include "support/AsNobody.h"
#include "support/TempDir.h"
#include "vault/VaultFormat.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using test::TempDir;
using test::TestVaultStore;

// The error `action` throws, as the user reads it; fails the test when there is none.
std::pair<Kind, std::string> refusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VaultError& error) {
        return {error.kind(), error.what()};
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected exception: " << error.what();
        return {Kind::io, {}};
    }
    ADD_FAILURE() << "nothing was refused";
    return {Kind::io, {}};
}

// A socket bound to `path`, as a running program leaves one in a folder.
int boundSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    return fd;
}

struct RefusalCase {
    const char* what;
    std::function<std::string(const TempDir&)> make; // returns the path to add
    Kind kind;
    std::string message;
};

// Each thing Linux has that holds no plain content is refused by its own name, with what to do
// instead.
TEST(VaultRefusal, WhatCannotBeAddedIsNamed) {
    TempDir temp;
    TestVaultStore store(temp / "Vault");
    store.create(test::kPassword);
    int socketFd = -1;
    const std::vector<RefusalCase> table = {
        {"folder", [](const TempDir& t) { return t.createFolder("Photos"); }, Kind::unsupportedFile,
         "This is a folder, not a file. Compress it into a ZIP first, then add the ZIP."},
        {"bundle-like folder", [](const TempDir& t) { return t.createFolder("Tool.app"); },
         Kind::unsupportedFile,
         "This is a folder, not a file. Compress it into a ZIP first, then add the ZIP."},
        {"symbolic link",
         [](const TempDir& t) { return t.createSymlink("link.txt", t.createFile("real.txt")); },
         Kind::unsupportedFile, "This is a symbolic link. Add the file it points to instead."},
        {"dangling symbolic link",
         [](const TempDir& t) { return t.createSymlink("gone.txt", t / "nowhere.txt"); },
         Kind::unsupportedFile, "This is a symbolic link. Add the file it points to instead."},
        {"named pipe",
         [](const TempDir& t) {
             const std::string path = t / "pipe";
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         Kind::unsupportedFile,
         "This is a named pipe, not a regular file: it has no content to encrypt. Choose a "
         "regular file."},
        {"socket",
         [&socketFd](const TempDir& t) {
             socketFd = boundSocket(t / "sock");
             return t / "sock";
         },
         Kind::unsupportedFile,
         "This is a socket, not a regular file: it has no content to encrypt. Choose a regular "
         "file."},
        {"device", [](const TempDir&) { return std::string("/dev/null"); }, Kind::unsupportedFile,
         "This is a device, not a regular file. Choose a regular file."},
        {"missing file", [](const TempDir& t) { return t / "deleted.txt"; },
         Kind::notAvailableLocally,
         "This file is no longer there: it was moved or deleted after it was chosen."},
    };
    for (const RefusalCase& c : table) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make(temp);
        const auto [kind, message] = refusalOf([&] { store.importFile(path); });
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(message, c.message);
    }
    if (socketFd >= 0)
        ::close(socketFd);
    EXPECT_TRUE(store.items().empty());
}

TEST(VaultRefusal, AFileTamrelMayNotReadSaysSo) {
    TempDir temp;
    TestVaultStore store(temp / "Vault");
    store.create(test::kPassword);
    const std::string path = temp.createFile("private.txt", "p");
    ::chmod(path.c_str(), 0);
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << "permissions do not bind this process";
    const auto [kind, message] = refusalOf([&] { store.importFile(path); });
    nobody.restore();
    EXPECT_EQ(kind, Kind::unsupportedFile);
    EXPECT_EQ(message,
              "Tamrel is not allowed to read this file. Check its permissions, then try again.");
}

// When the vault's own storage is not as the vault made it, the sentence says which part and what
// helps; a location the user chose keeps the sentence about choosing another.
TEST(VaultRefusal, TheVaultsOwnStorageIsToldApartFromAChosenLocation) {
    struct StorageCase {
        const char* what;
        std::function<void(const std::string& vault, TestVaultStore&)> spoil;
        std::function<void(TestVaultStore&)> act;
        std::string message; // "%" stands for the vault's storage folder
    };
    const auto status = [](TestVaultStore& store) { store.status(); };
    const std::vector<StorageCase> table = {
        {"storage is a link",
         [](const std::string& vault, TestVaultStore&) {
             std::filesystem::rename(vault, vault + "-real");
             std::filesystem::create_directory_symlink(vault + "-real", vault);
         },
         status,
         "The Vault storage at % is a symbolic link or not a folder, so Tamrel will not open it. "
         "Put the real Vault folder at that place, then reopen Tamrel."},
        {"storage is a file",
         [](const std::string& vault, TestVaultStore&) {
             std::filesystem::rename(vault, vault + "-real");
             test::writeWhole(vault, "x");
         },
         status,
         "The Vault storage at % is a symbolic link or not a folder, so Tamrel will not open it. "
         "Put the real Vault folder at that place, then reopen Tamrel."},
        {"storage gone while open",
         [](const std::string& vault, TestVaultStore&) {
             std::filesystem::rename(vault, vault + "-moved");
         },
         [](TestVaultStore& store) { store.items(); },
         "The Vault storage at % is gone. Put the Vault folder back at that place, then reopen "
         "Tamrel."},
        {"list of files has a second name",
         [](const std::string& vault, TestVaultStore&) {
             std::filesystem::create_hard_link(vault + "/manifest.tamrel-vault",
                                               vault + "-manifest-copy");
         },
         status,
         "The Vault's list of files is not a plain file (it is a folder, or a file with a second "
         "name), so Tamrel will not read it. Nothing in the Vault was changed."},
        {"an item's encrypted copy has a second name",
         [](const std::string& vault, TestVaultStore& store) {
             const VaultItem item = store.items().front();
             std::filesystem::create_hard_link(vault + "/" + vaultformat::itemFileName(item.id),
                                               vault + "-item-copy");
         },
         [](TestVaultStore& store) {
             store.exportFile(store.items().front().id,
                              std::filesystem::path(store.directory()).parent_path() / "out.txt");
         },
         "This file's encrypted copy is not a plain file (it is a folder, or a file with a second "
         "name), so Tamrel will not read it. No restored file was saved."},
        {"a file chosen inside the vault",
         [](const std::string& vault, TestVaultStore&) { test::writeWhole(vault + "/x", "x"); },
         [](TestVaultStore& store) { store.importFile(store.directory() + "/x"); },
         "This location is not safe for a Vault operation. Choose a normal folder or file."},
    };
    for (const StorageCase& c : table) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::string vault = temp / "Vault";
        TestVaultStore store(vault);
        store.create(test::kPassword);
        store.importFile(temp.createFile("kept.txt", "k"));
        c.spoil(vault, store);
        std::string expected = c.message;
        if (const auto at = expected.find('%'); at != std::string::npos)
            expected.replace(at, 1, vault);
        const auto [kind, message] = refusalOf([&] { c.act(store); });
        EXPECT_EQ(kind, Kind::unsafePath);
        EXPECT_EQ(message, expected);
    }
}

} // namespace
} // namespace tamrel
