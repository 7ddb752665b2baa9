#include "VaultTestSupport.h"
#include "common/Cancelled.h"
#include "common/Digest.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "platform/ExtendedAttributes.h"
#include "support/TempDir.h"
#include "vault/VaultFormat.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using test::TempDir;
using test::TestVaultStore;
using test::vaultErrorOf;
using Stage = TestVaultStore::Stage;

constexpr const char* kOrigin = "user.xdg.origin.url";

// The path of an item's file in the vault directory `vault`.
std::string itemFileNameIn(const std::string& vault, const VaultItem& item) {
    return vault + "/" + vaultformat::itemFileName(item.id);
}

class VaultStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.create(test::kPassword); }

    std::string itemPath(const VaultItem& item) const {
        return vault + "/" + vaultformat::itemFileName(item.id);
    }
    // The vault directory holds the manifest, the lock file and one file per listed item.
    void expectOnlyItemFiles(const std::vector<VaultItem>& items) {
        std::vector<std::string> expected = {".vault-lock", "manifest.tamrel-vault"};
        for (const VaultItem& item : items)
            expected.push_back(vaultformat::itemFileName(item.id));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::namesIn(vault), expected);
    }

    TempDir temp;
    std::string vault = temp / "Vault";
    TestVaultStore store{vault};
};

TEST(VaultStoreStatus, FollowsTheDirectory) {
    TempDir temp;
    const std::string vault = temp / "Vault";
    TestVaultStore store(vault);
    EXPECT_EQ(store.status(), VaultStatus::notCreated);
    EXPECT_FALSE(temp.exists("Vault")) << "a status query creates nothing when nothing is there";
    temp.createFolder("Vault");
    EXPECT_EQ(store.status(), VaultStatus::notCreated);
    EXPECT_TRUE(temp.exists("Vault/.vault-lock"));
    EXPECT_EQ(store.status(), VaultStatus::notCreated) << "the lock file alone is no data";
    temp.createFile("Vault/.DS_Store");
    EXPECT_EQ(vaultErrorOf([&] { store.status(); }), Kind::invalidFormat);
    EXPECT_EQ(vaultErrorOf([&] { store.create(test::kPassword); }), Kind::invalidFormat);
    ::unlink((vault + "/.DS_Store").c_str());

    store.create(test::kPassword);
    EXPECT_EQ(store.status(), VaultStatus::unlocked);
    EXPECT_EQ(TestVaultStore(vault).status(), VaultStatus::locked);
    store.lock();
    EXPECT_EQ(store.status(), VaultStatus::locked);
    EXPECT_EQ(store.unlock(test::kPassword), std::vector<VaultItem>{});
    EXPECT_EQ(store.status(), VaultStatus::unlocked);
}

TEST(VaultStoreCreate, NeedsTwelveCharacters) {
    TempDir temp;
    TestVaultStore store(temp / "Vault");
    const std::pair<std::string, bool> table[] = {
        {"elevenchars", false},
        // Eleven user-perceived characters that take many bytes.
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467abcdefghij", false},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", false},
        {"twelve chars", true},
    };
    for (const auto& [password, accepted] : table) {
        if (accepted) {
            EXPECT_NO_THROW(store.create(password));
        } else {
            EXPECT_EQ(vaultErrorOf([&] { store.create(password); }), Kind::passwordTooShort);
            EXPECT_FALSE(temp.exists("Vault")) << "nothing is touched";
        }
    }
    EXPECT_EQ(vaultErrorOf([&] { store.create("twelve chars"); }), Kind::alreadyCreated);
}

TEST(VaultStoreCreate, CancelledCreateLeavesAnEmptyVaultDirectory) {
    TempDir temp;
    TestVaultStore store(temp / "Vault");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(store.create(test::kPassword, stop.get_token()), Cancelled);
    EXPECT_EQ(test::namesIn(temp / "Vault"), std::vector<std::string>{".vault-lock"});
    EXPECT_EQ(store.status(), VaultStatus::notCreated);
    EXPECT_NO_THROW(store.create(test::kPassword));
}

TEST_F(VaultStoreTest, WrongPasswordLeavesTheStoreLocked) {
    EXPECT_EQ(vaultErrorOf([&] { store.unlock("correct horse battery stapler"); }),
              Kind::invalidPasswordOrDamagedVault);
    EXPECT_EQ(store.status(), VaultStatus::locked);
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(std::string(4097, 'x')); }),
              Kind::invalidPasswordOrDamagedVault);
    EXPECT_EQ(vaultErrorOf([&] { store.items(); }), Kind::locked);
    EXPECT_NO_THROW(store.unlock(test::kPassword));
}

TEST_F(VaultStoreTest, LockedStoreRefusesBeforeTouchingAnything) {
    store.lock();
    const std::string source = temp.createFile("a.txt", "a");
    ::unlink((vault + "/.vault-lock").c_str());
    EXPECT_EQ(vaultErrorOf([&] { store.items(); }), Kind::locked);
    EXPECT_EQ(vaultErrorOf([&] { store.importFile(source); }), Kind::locked);
    EXPECT_EQ(
        vaultErrorOf([&] { store.exportFile("0F8FAD5B-D9CB-469F-A165-70867728950E", temp / "x"); }),
        Kind::locked);
    EXPECT_FALSE(temp.exists("Vault/.vault-lock"));
}

TEST_F(VaultStoreTest, ImportsAndExportsEveryChunkLayout) {
    const std::size_t sizes[] = {0, 1, 1'048'575, 1'048'576, 1'048'577, 3 * 1'048'576 + 5};
    std::vector<VaultItem> imported;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string name = "file-" + std::to_string(size) + ".bin";
        const std::string content = test::sampleContent(size, static_cast<unsigned>(size));
        const VaultItem item = store.importFile(temp.createFile(name, content));
        EXPECT_EQ(item.name, name);
        EXPECT_EQ(item.size, static_cast<std::int64_t>(size));
        EXPECT_EQ(item.sha256, hex(Sha256::of(content)));
        EXPECT_FALSE(item.quarantine);
        EXPECT_EQ(item.id, canonicalUuid(item.id).value_or(""));
        const auto chunks = vaultformat::chunkCount(item.size);
        struct stat status {};
        ASSERT_EQ(::stat(itemPath(item).c_str(), &status), 0);
        EXPECT_EQ(status.st_size, static_cast<off_t>(size + chunks * 32));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        imported.push_back(item);

        const std::string restored = temp / ("restored-" + name);
        store.exportFile(item.id, restored);
        EXPECT_EQ(test::readWhole(restored), content);
        ASSERT_EQ(::stat(restored.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(store.items(), imported);
    expectOnlyItemFiles(imported);
    store.lock();
    EXPECT_EQ(store.unlock(test::kPassword), imported);
}

TEST_F(VaultStoreTest, EmptyFileIsOneShortRecord) {
    const VaultItem item = store.importFile(temp.createFile("empty"));
    EXPECT_EQ(item.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string sealed = test::readWhole(itemPath(item));
    ASSERT_EQ(sealed.size(), 32u);
    EXPECT_EQ(sealed.substr(0, 4), std::string("\0\0\0\x1c", 4));
}

TEST_F(VaultStoreTest, OneChunkAndOneByteMore) {
    const VaultItem item = store.importFile(temp.createFile("big", test::sampleContent(1'048'577)));
    const std::string sealed = test::readWhole(itemPath(item));
    ASSERT_EQ(sealed.size(), 4 + 1'048'576 + 28 + 4 + 1 + 28u);
    EXPECT_EQ(sealed.substr(0, 4), std::string("\0\x10\0\x1c", 4));
    EXPECT_EQ(sealed.substr(4 + 1'048'576 + 28, 4), std::string("\0\0\0\x1d", 4));
}

TEST_F(VaultStoreTest, TwoImportsOfOneFileAreTwoItems) {
    const std::string source = temp.createFile("same.txt", "same");
    const VaultItem first = store.importFile(source);
    const VaultItem second = store.importFile(source);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.sha256, second.sha256);
    EXPECT_EQ(store.items(), (std::vector<VaultItem>{first, second}));
    EXPECT_EQ(test::readWhole(source), "same") << "the original is never changed";
}

// Operations of one store queue behind each other instead of meeting at the directory's lock.
TEST_F(VaultStoreTest, ConcurrentCallsOnOneStoreAreSerialised) {
    const std::string a = temp.createFile("a.bin", test::sampleContent(2 * 1'048'576, 1));
    const std::string b = temp.createFile("b.bin", test::sampleContent(2 * 1'048'576, 2));
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    const auto importing = [&](const std::string& path) {
        try {
            for (int i = 0; i < 3; ++i)
                store.importFile(path);
        } catch (const std::exception& error) {
            std::lock_guard guard(failuresMutex);
            failures.push_back(error.what());
        }
    };
    std::thread first(importing, a);
    std::thread second(importing, b);
    first.join();
    second.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(store.items().size(), 6u);
}

TEST_F(VaultStoreTest, OriginAttributeTravelsWithTheItem) {
    const std::string marked = temp.createFile("marked.txt", "m");
    const std::string origin = std::string("https://example.org/download?id=7\0\xff", 36);
    xattr::write(marked, kOrigin, origin);
    const std::string emptyMarked = temp.createFile("empty-marked.txt", "e");
    xattr::write(emptyMarked, kOrigin, "");
    const VaultItem withOrigin = store.importFile(marked);
    const VaultItem withEmpty = store.importFile(emptyMarked);
    const VaultItem without = store.importFile(temp.createFile("plain.txt", "p"));
    EXPECT_EQ(withOrigin.quarantine, origin);
    EXPECT_EQ(withEmpty.quarantine, std::string());
    EXPECT_FALSE(without.quarantine);

    store.exportFile(withOrigin.id, temp / "out-marked.txt");
    store.exportFile(withEmpty.id, temp / "out-empty.txt");
    store.exportFile(without.id, temp / "out-plain.txt");
    EXPECT_EQ(xattr::read(temp / "out-marked.txt", kOrigin), origin);
    EXPECT_EQ(xattr::read(temp / "out-empty.txt", kOrigin), std::string());
    EXPECT_FALSE(xattr::read(temp / "out-plain.txt", kOrigin));
}

// Linux files have no resource forks: an attribute named after another system's fork is no
// content of the file and no reason to refuse it.
TEST_F(VaultStoreTest, AForeignResourceForkAttributeIsNoRefusal) {
    const std::string forked = temp.createFile("forked", "f");
    xattr::write(forked, "user.com.apple.ResourceFork", "rsrc");
    EXPECT_EQ(store.importFile(forked).name, "forked");
    const std::string emptyFork = temp.createFile("empty-fork", "f");
    xattr::write(emptyFork, "user.com.apple.ResourceFork", "");
    EXPECT_NO_THROW(store.importFile(emptyFork));
    EXPECT_EQ(store.items().size(), 2u);
}

TEST_F(VaultStoreTest, RefusesWhatIsNotARegularLocalFile) {
    const std::string real = temp.createFile("real.txt", "r");
    temp.createSymlink("link.txt", real);
    temp.createFolder("folder");
    temp.createFolder("Tool.app/Contents");
    temp.createSymlink("vault-link", vault);
    const std::string inside = temp.createFile("Vault/inside.txt", "i");
    const std::string badName = temp / "bad\xff.txt";
    test::writeWhole(badName, "b");
    const std::pair<std::string, Kind> table[] = {
        {temp / "link.txt", Kind::unsupportedFile},
        {temp / "folder", Kind::unsupportedFile},
        {temp / "Tool.app", Kind::unsupportedFile},
        {"/dev/null", Kind::unsupportedFile},
        {temp / "missing.txt", Kind::notAvailableLocally},
        {inside, Kind::unsafePath},
        {temp / "vault-link/inside.txt", Kind::unsafePath},
        {temp / "vault-link", Kind::unsafePath},
        {badName, Kind::unsafePath},
        {"relative.txt", Kind::unsafePath},
        {"", Kind::unsafePath},
        {"/", Kind::unsafePath},
    };
    for (const auto& [path, kind] : table)
        EXPECT_EQ(vaultErrorOf([&] { store.importFile(path); }), kind) << path;
    ::unlink(inside.c_str());
    expectOnlyItemFiles({});
}

// A source that changes while it is encrypted is refused, and nothing of it stays in the vault.
TEST_F(VaultStoreTest, SourceChangedDuringImport) {
    const std::string content = test::sampleContent(2 * 1'048'576 + 10);
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> table = {
        {"appended", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; }},
        {"truncated",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1'048'576 + 5), 0); }},
        {"rewritten in place",
         [](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(10);
             file << "x";
         }},
        {"replaced",
         [&](const std::string& path) {
             test::writeWhole(path + ".new", content);
             ::rename((path + ".new").c_str(), path.c_str());
         }},
    };
    for (const auto& [what, change] : table) {
        SCOPED_TRACE(what);
        const std::string source = temp.createFile("changing.bin", content);
        store.onChunk = [&, change = change](Stage stage, std::uint64_t index) {
            if (stage == Stage::encrypt && index == 0)
                change(source);
        };
        EXPECT_EQ(vaultErrorOf([&] { store.importFile(source); }), Kind::sourceChanged);
        expectOnlyItemFiles({});
    }
    store.onChunk = nullptr;
    EXPECT_TRUE(store.items().empty());
}

TEST_F(VaultStoreTest, CancelledImportLeavesNothing) {
    const std::string source = temp.createFile("big.bin", test::sampleContent(3 * 1'048'576));
    for (const Stage stage : {Stage::encrypt, Stage::verify}) {
        std::stop_source stop;
        store.onChunk = [&](Stage at, std::uint64_t index) {
            if (at == stage && index == 1)
                stop.request_stop();
        };
        EXPECT_THROW(store.importFile(source, stop.get_token()), Cancelled);
        expectOnlyItemFiles({});
    }
    store.onChunk = nullptr;
    EXPECT_TRUE(store.items().empty());
}

// When the manifest cannot be replaced, the new item file goes too: the manifest and the item
// files stay consistent, and no temporary remains.
TEST_F(VaultStoreTest, FailedManifestWriteTakesTheNewItemBack) {
    const VaultItem kept = store.importFile(temp.createFile("kept.txt", "kept"));
    const std::string manifest = vault + "/manifest.tamrel-vault";
    const std::string saved = temp / "saved-manifest";
    store.onChunk = [&](Stage stage, std::uint64_t) {
        // After the import read the manifest: a folder in its place makes the final rename fail.
        if (stage == Stage::verify) {
            ::rename(manifest.c_str(), saved.c_str());
            ::mkdir(manifest.c_str(), 0700);
            test::writeWhole(manifest + "/occupied", "");
        }
    };
    try {
        store.importFile(temp.createFile("new.txt", "new"));
        ADD_FAILURE() << "the import succeeded";
    } catch (const VaultError& error) {
        EXPECT_EQ(error.kind(), Kind::io);
        EXPECT_FALSE(error.detail().empty());
    }
    store.onChunk = nullptr;
    std::filesystem::remove_all(manifest);
    ::rename(saved.c_str(), manifest.c_str());
    expectOnlyItemFiles({kept});
    EXPECT_EQ(store.items(), std::vector<VaultItem>{kept});
}

TEST_F(VaultStoreTest, ItemLimit) {
    test::rewriteManifest(vault, test::kPassword, test::manyItemsManifest(100'000));
    const auto before = test::namesIn(vault);
    try {
        store.importFile(temp.createFile("two.txt", "2"));
        ADD_FAILURE() << "import beyond the limit";
    } catch (const VaultError& error) {
        EXPECT_STREQ(error.what(),
                     "The Vault could not finish: The Vault has reached its item limit.");
    }
    EXPECT_EQ(test::namesIn(vault), before) << "refused before any file is made";
}

TEST_F(VaultStoreTest, ExportNeverReplacesAnything) {
    const VaultItem item = store.importFile(temp.createFile("a.txt", "secret"));
    temp.createFile("out/existing.txt", "keep me");
    temp.createSymlink("out/dangling", temp / "nowhere");
    const std::pair<std::string, Kind> table[] = {
        {temp / "out/existing.txt", Kind::destinationExists},
        {temp / "out/dangling", Kind::destinationExists},
        {vault + "/restored.txt", Kind::unsafePath},
        {temp / "vault-alias/restored.txt", Kind::unsafePath},
        {temp / "no-such-folder/restored.txt", Kind::unsafePath},
        {temp / "out/bad\xff", Kind::unsafePath},
        {"relative.txt", Kind::unsafePath},
    };
    temp.createSymlink("vault-alias", vault);
    for (const auto& [destination, kind] : table)
        EXPECT_EQ(vaultErrorOf([&] { store.exportFile(item.id, destination); }), kind)
            << destination;
    EXPECT_EQ(test::readWhole(temp / "out/existing.txt"), "keep me");
    EXPECT_FALSE(temp.exists("nowhere"));
    EXPECT_EQ(test::namesIn(temp / "out"), (std::vector<std::string>{"dangling", "existing.txt"}));
    expectOnlyItemFiles({item});
}

TEST_F(VaultStoreTest, ExportOfUnknownOrMissingItems) {
    const VaultItem item = store.importFile(temp.createFile("a.txt", "secret"));
    EXPECT_EQ(
        vaultErrorOf([&] { store.exportFile("0F8FAD5B-D9CB-469F-A165-70867728950E", temp / "x"); }),
        Kind::itemNotFound);
    EXPECT_EQ(vaultErrorOf([&] { store.exportFile("not an id", temp / "x"); }), Kind::itemNotFound);
    std::string lower = item.id;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_NO_THROW(store.exportFile(lower, temp / "by-lower-case-id"));

    ASSERT_EQ(::link(itemPath(item).c_str(), (temp / "second-link").c_str()), 0);
    EXPECT_EQ(vaultErrorOf([&] { store.exportFile(item.id, temp / "x"); }), Kind::unsafePath);
    ::unlink(itemPath(item).c_str());
    EXPECT_EQ(vaultErrorOf([&] { store.exportFile(item.id, temp / "x"); }), Kind::invalidFormat);
    EXPECT_FALSE(temp.exists("x"));
}

// An interrupted export leaves no decrypted file: neither under the destination name nor beside it.
TEST(VaultStoreExport, InterruptedExportLeavesNothing) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        TempDir temp;
        TestVaultStore store(temp / "Vault", unnamed);
        store.create(test::kPassword);
        const VaultItem item =
            store.importFile(temp.createFile("big.bin", test::sampleContent(3 * 1'048'576)));
        const std::string out = temp.createFolder("out");
        std::stop_source stop;
        bool sawPartialFile = false;
        store.onChunk = [&](Stage stage, std::uint64_t index) {
            if (stage == Stage::restore && index == 1) {
                sawPartialFile = !test::namesIn(out).empty();
                stop.request_stop();
            }
        };
        EXPECT_THROW(store.exportFile(item.id, out + "/big.bin", stop.get_token()), Cancelled);
        EXPECT_EQ(sawPartialFile, !unnamed) << "an unnamed temporary is invisible while written";
        EXPECT_TRUE(test::namesIn(out).empty());
    }
}

// An import killed midway leaves its partial encrypted copy in the vault directory: the next start
// (the status read) or unlock removes it, and the vault lists what it listed before.
TEST(VaultStoreInterruptedWork, AKilledImportsPartialCopyIsRemovedAtTheNextStartOrUnlock) {
    for (const bool atUnlock : {false, true}) {
        SCOPED_TRACE(atUnlock ? "unlock" : "start");
        TempDir temp;
        const std::string vault = temp / "Vault";
        VaultItem kept;
        {
            TestVaultStore store(vault);
            store.create(test::kPassword);
            kept = store.importFile(temp.createFile("kept.txt", "kept"));
        }
        const std::string source = temp.createFile("big.bin", test::sampleContent(3 * 1'048'576));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TestVaultStore store(vault);
            store.unlock(test::kPassword);
            store.onChunk = [](Stage stage, std::uint64_t index) {
                if (stage == Stage::encrypt && index == 1)
                    ::kill(::getpid(), SIGKILL);
            };
            store.importFile(source);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const std::vector<std::string> left = test::namesIn(vault);
        ASSERT_TRUE(std::ranges::any_of(left, [](const std::string& name) {
            return name.starts_with(".import-");
        })) << "the killed import left nothing to remove";

        TestVaultStore store(vault);
        if (atUnlock)
            store.unlock(test::kPassword);
        else
            EXPECT_EQ(store.status(), VaultStatus::locked);
        EXPECT_EQ(test::namesIn(vault),
                  (std::vector<std::string>{".vault-lock", vaultformat::itemFileName(kept.id),
                                            "manifest.tamrel-vault"}));
        store.unlock(test::kPassword);
        EXPECT_EQ(store.items(), std::vector<VaultItem>{kept});
    }
}

// The vault's copy of every file it lists, read back through an export, keyed by name.
std::map<std::string, std::string> exportedContents(TestVaultStore& store,
                                                    const std::vector<VaultItem>& items,
                                                    const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const VaultItem& item : items) {
        const std::string out = folder + "/" + item.id;
        store.exportFile(item.id, out);
        contents[item.name] = test::readWhole(out);
    }
    return contents;
}

// An import killed at each of its steps (encrypting, checking its copy, once the copy took its
// name, once the manifest that lists it is written beside the old one, once it is done): the next
// unlock leaves exactly the items the manifest lists and nothing else, and every one of them
// reads back whole.
TEST(VaultStoreInterruptedWork, AnImportKilledAtAnyStepLeavesExactlyTheListedItems) {
    enum class Step { encrypting, verifying, copyNamed, manifestWritten, done };
    struct Case {
        const char* name;
        Step step;
        bool copyNamed; // the kill came once the copy had its name
        bool listed;    // the manifest lists the copy
    };
    for (const Case& each : {Case{"encrypting", Step::encrypting, false, false},
                             Case{"checking the copy", Step::verifying, false, false},
                             Case{"the copy named", Step::copyNamed, true, false},
                             Case{"the manifest written", Step::manifestWritten, true, false},
                             Case{"the import done", Step::done, true, true}}) {
        SCOPED_TRACE(each.name);
        TempDir temp;
        const std::string vault = temp / "Vault";
        {
            TestVaultStore store(vault);
            store.create(test::kPassword);
            store.importFile(temp.createFile("kept.txt", "kept"));
        }
        const std::string big = test::sampleContent(3 * 1'048'576 + 7);
        const std::string source = temp.createFile("big.bin", big);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TestVaultStore store(vault);
            store.unlock(test::kPassword);
            const auto killHere = [](bool here) {
                if (here)
                    ::kill(::getpid(), SIGKILL);
            };
            store.onChunk = [&](Stage stage, std::uint64_t index) {
                killHere(index == 1 &&
                         ((stage == Stage::encrypt && each.step == Step::encrypting) ||
                          (stage == Stage::verify && each.step == Step::verifying)));
            };
            store.onImportStep = [&](TestVaultStore::ImportStep step) {
                killHere((step == TestVaultStore::ImportStep::copyNamed &&
                          each.step == Step::copyNamed) ||
                         (step == TestVaultStore::ImportStep::manifestWritten &&
                          each.step == Step::manifestWritten));
            };
            store.importFile(source);
            killHere(true);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const auto copies =
            std::ranges::count_if(test::namesIn(vault), [](const std::string& name) {
                return name.ends_with(vaultformat::kItemSuffix);
            });
        ASSERT_EQ(copies, each.copyNamed ? 2 : 1) << "the kill came at another step";

        TestVaultStore store(vault);
        const std::vector<VaultItem> items = store.unlock(test::kPassword);
        ASSERT_EQ(items.size(), each.listed ? 2u : 1u);
        std::vector<std::string> expected = {".vault-lock", "manifest.tamrel-vault"};
        for (const VaultItem& item : items)
            expected.push_back(vaultformat::itemFileName(item.id));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(test::namesIn(vault), expected);
        std::map<std::string, std::string> wanted{{"kept.txt", "kept"}};
        if (each.listed)
            wanted["big.bin"] = big;
        EXPECT_TRUE(exportedContents(store, items, temp.createFolder("out")) == wanted);
    }
}

// An import under way in another process holds the vault's lock from its first byte to the
// manifest that lists its copy: an unlock meanwhile is refused as busy and removes nothing, not
// even the copy that has its name and is not listed yet; the import then finishes and lists it.
TEST(VaultStoreInterruptedWork, AnImportUnderWayElsewhereKeepsItsCopy) {
    TempDir temp;
    const std::string vault = temp / "Vault";
    {
        TestVaultStore store(vault);
        store.create(test::kPassword);
    }
    const std::string source = temp.createFile("notes.txt", "imported elsewhere");
    int reached[2];
    int resume[2];
    ASSERT_EQ(::pipe(reached), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reached[0]);
        ::close(resume[1]);
        TestVaultStore store(vault);
        store.unlock(test::kPassword);
        store.onImportStep = [&](TestVaultStore::ImportStep step) {
            if (step != TestVaultStore::ImportStep::copyNamed)
                return;
            char byte = 'r';
            if (::write(reached[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 1)
                ::_exit(2);
        };
        store.importFile(source);
        ::_exit(0);
    }
    // The child's ends are closed here, so a child that ended early reads as the pipe's end.
    ::close(reached[1]);
    ::close(resume[0]);
    char byte = 0;
    ASSERT_EQ(::read(reached[0], &byte, 1), 1) << "the import never named its copy";
    const std::vector<std::string> during = test::namesIn(vault);
    TestVaultStore store(vault);
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::busy);
    EXPECT_EQ(test::namesIn(vault), during);
    ASSERT_EQ(::write(resume[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(reached[0]);
    ::close(resume[1]);

    const std::vector<VaultItem> items = store.unlock(test::kPassword);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(exportedContents(store, items, temp.createFolder("out")) ==
                (std::map<std::string, std::string>{{"notes.txt", "imported elsewhere"}}));
}

// At an unlock only whole copies sealed with the vault's own key that its manifest does not list
// go. A file named like one that is another vault's copy, or no whole copy, or that has a second
// name, or is named in capitals, stays; so do a link and a folder so named, and every listed item.
TEST(VaultStoreInterruptedWork, OnlyTheVaultsOwnUnlistedCopiesAreRemoved) {
    TempDir temp;
    const std::string vault = temp / "Vault";
    TestVaultStore store(vault);
    store.create(test::kPassword);
    const VaultItem kept = store.importFile(temp.createFile("kept.txt", "kept"));
    std::vector<std::string> unlisted;
    for (const char* name : {"orphan", "cut", "linked", "capitals"})
        unlisted.push_back(itemFileNameIn(vault, store.importFile(temp.createFile(name, name))));
    test::rewriteManifest(vault, test::kPassword, std::vector<VaultItem>{kept});
    {
        TestVaultStore other(temp / "Other");
        other.create(test::kPassword);
        const VaultItem foreign = other.importFile(temp.createFile("foreign", "another vault's"));
        std::filesystem::copy_file(temp / "Other/" + vaultformat::itemFileName(foreign.id),
                                   vault + "/" + vaultformat::itemFileName(foreign.id));
    }
    const std::string cut = unlisted[1];
    ASSERT_EQ(::truncate(cut.c_str(), static_cast<off_t>(std::filesystem::file_size(cut)) - 1), 0);
    ASSERT_EQ(::link(unlisted[2].c_str(), (temp / "second-name").c_str()), 0);
    const std::string lower = paths::lastComponent(unlisted[3]);
    std::string upper = lower.substr(0, lower.size() - std::strlen(vaultformat::kItemSuffix));
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    upper += vaultformat::kItemSuffix;
    ASSERT_EQ(::rename(unlisted[3].c_str(), (vault + "/" + upper).c_str()), 0);
    const std::string uuid = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    ASSERT_EQ(::symlink(unlisted[0].c_str(), (vault + "/" + uuid + ".tvault").c_str()), 0);
    temp.createFolder("Vault/1a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.tvault");
    std::vector<std::string> staying = test::namesIn(vault);
    std::erase(staying, paths::lastComponent(unlisted[0]));

    store.lock();
    EXPECT_EQ(store.unlock(test::kPassword), std::vector<VaultItem>{kept});
    EXPECT_EQ(test::namesIn(vault), staying);
    EXPECT_TRUE(exportedContents(store, {kept}, temp.createFolder("out")) ==
                (std::map<std::string, std::string>{{"kept.txt", "kept"}}));
}

// Only the temporaries of the store's own operations are removed: a temporary manifest of a
// creation that was killed (the vault can be created after all), never a file of another name or
// anything that is not a regular file.
TEST(VaultStoreInterruptedWork, OnlyTheStoresOwnTemporariesAreRemoved) {
    TempDir temp;
    const std::string vault = temp.createFolder("Vault");
    ::chmod(vault.c_str(), 0700);
    const std::string uuid = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    temp.createFile("Vault/.metadata-" + uuid, "a manifest cut short");
    temp.createFile("Vault/.import-" + uuid, "an item cut short");
    TestVaultStore store(vault);
    EXPECT_EQ(store.status(), VaultStatus::notCreated);
    store.create(test::kPassword);
    EXPECT_EQ(test::namesIn(vault),
              (std::vector<std::string>{".vault-lock", "manifest.tamrel-vault"}));

    temp.createFile("Vault/.import-notes", "not a temporary");
    temp.createFolder("Vault/.import-" + uuid);
    store.lock();
    store.unlock(test::kPassword);
    EXPECT_EQ(test::namesIn(vault),
              (std::vector<std::string>{".import-" + uuid, ".import-notes", ".vault-lock",
                                        "manifest.tamrel-vault"}));
}

} // namespace
} // namespace tamrel
