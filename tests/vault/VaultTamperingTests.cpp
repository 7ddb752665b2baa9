/*
 * Damages a real vault on disk and checks that the store refuses it with the right error kind. A
 * fixture creates a vault holding three items; the tests then overwrite an item file or the
 * manifest behind the store's back and call export, unlock or status. Item damage has to surface
 * as damagedFile with nothing left in the output folder, while manifest damage is split between
 * failed authentication, a malformed file and an unsafe path. Several tests put the original bytes
 * back at the end to show that the vault works again.
 */
#include "VaultTestSupport.h"
#include "common/Json.h"
#include "support/TempDir.h"
#include "vault/VaultFormat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using test::TempDir;
using test::TestVaultStore;
using test::vaultErrorOf;

// One full chunk on disk: a 4-byte length, a 12-byte nonce, 1,048,576 bytes of ciphertext and a
// 16-byte tag, 1,048,608 bytes in all. Chunk 1 therefore starts at offset kRecord.
constexpr std::size_t kRecord = 4 + 1'048'576 + 28;

// Two items of two full chunks and one of another size; every test damages a copy of the vault.
class VaultTamperingTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.create(test::kPassword);
        first =
            store.importFile(temp.createFile("first.bin", test::sampleContent(2 * 1'048'576, 1)));
        second =
            store.importFile(temp.createFile("second.bin", test::sampleContent(2 * 1'048'576, 2)));
        // One byte more than two chunks, so its first two records are full-sized and can stand in
        // for those of `first`.
        longer = store.importFile(
            temp.createFile("longer.bin", test::sampleContent(2 * 1'048'576 + 1, 3)));
        out = temp.createFolder("out");
    }
    std::string itemPath(const VaultItem& item) const {
        return vault + "/" + vaultformat::itemFileName(item.id);
    }
    // Exporting the damaged item fails with `damagedFile` and leaves the output folder empty.
    void expectDamaged(const VaultItem& item, const std::string& what) {
        EXPECT_EQ(vaultErrorOf([&] { store.exportFile(item.id, out + "/restored.bin"); }),
                  Kind::damagedFile)
            << what;
        // Every call exports to the same name, so a leftover from one failed export would also
        // upset the next check.
        EXPECT_TRUE(test::namesIn(out).empty()) << what;
    }

    TempDir temp;
    // Declaration order matters here: `vault` is built from `temp`, and `store` from `vault`.
    std::string vault = temp / "Vault";
    TestVaultStore store{vault};
    VaultItem first, second, longer;
    std::string out;
};

TEST_F(VaultTamperingTest, AnyFlippedByteInAnItemFile) {
    const std::string original = test::readWhole(itemPath(first));
    // Offset 3 is the low byte, so the length field is big-endian: flipping 0x04 changes the
    // length by 67,108,864 at offset 0 but only by 4 at offset 3.
    const std::pair<std::size_t, const char*> table[] = {
        {0, "length field of chunk 0"},
        {3, "length field of chunk 0, low byte"},
        {4, "nonce of chunk 0"},
        {16, "first ciphertext byte"},
        {4 + 12 + 1'048'575, "last ciphertext byte of chunk 0"},
        {kRecord - 1, "tag of chunk 0"},
        {kRecord + 2, "length field of chunk 1"},
        {kRecord + 4 + 12 + 500'000, "ciphertext of chunk 1"},
        {2 * kRecord - 16, "tag of chunk 1"},
    };
    for (const auto& [offset, what] : table) {
        // Starting from the original each round keeps the damage to a single bit.
        std::string damaged = original;
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x04);
        test::writeWhole(itemPath(first), damaged);
        expectDamaged(first, what);
    }
    test::writeWhole(itemPath(first), original);
    // Exporting the restored file shows that the failures came from the damage and left the store
    // usable.
    EXPECT_NO_THROW(store.exportFile(first.id, out + "/restored.bin"));
}

TEST_F(VaultTamperingTest, TruncatedOrExtendedItemFiles) {
    const std::string original = test::readWhole(itemPath(first));
    // The cut at a record boundary leaves a fully intact chunk 0, so only the missing second chunk
    // can give it away.
    const std::pair<std::string, const char*> table[] = {
        {original.substr(0, kRecord), "cut at a record boundary"},
        {original.substr(0, original.size() - 1), "one byte short"},
        {original.substr(0, 2), "inside the length field"},
        {"", "empty"},
        {original + "x", "one byte appended"},
        {original + original.substr(kRecord), "last record repeated"},
    };
    for (const auto& [content, what] : table) {
        test::writeWhole(itemPath(first), content);
        expectDamaged(first, what);
    }
}

TEST_F(VaultTamperingTest, ChunksMovedBetweenPositionsOrItems) {
    const std::string a = test::readWhole(itemPath(first));
    const std::string b = test::readWhole(itemPath(second));
    const std::string c = test::readWhole(itemPath(longer));
    // Each entry is two full records, the same length as the genuine file, so file size alone
    // cannot reveal the exchange.
    const std::pair<std::string, const char*> table[] = {
        {a.substr(kRecord) + a.substr(0, kRecord), "chunks of one item swapped"},
        {a.substr(0, kRecord) + a.substr(0, kRecord), "chunk 0 in place of chunk 1"},
        {b.substr(0, kRecord) + a.substr(kRecord), "chunk from another item"},
        {b, "whole file of another item"},
        // Intact chunks of an item of another size do not open: size and count are bound in.
        {c.substr(0, 2 * kRecord), "chunks of a longer item"},
    };
    for (const auto& [content, what] : table) {
        test::writeWhole(itemPath(first), content);
        expectDamaged(first, what);
    }
}

TEST_F(VaultTamperingTest, DigestIsCheckedAgainstTheManifest) {
    auto items = store.items();
    items[0].sha256 = std::string(64, '0');
    // The manifest is resealed under the right key and the item file is untouched, which leaves
    // the digest comparison as the only check that can fail.
    test::rewriteManifest(vault, test::kPassword, items);
    expectDamaged(items[0], "digest of another content");
}

TEST_F(VaultTamperingTest, AnyFlippedByteInTheSealedManifest) {
    const std::string path = vault + "/manifest.tamrel-vault";
    const std::string original = test::readWhole(path);
    const Json envelope = Json::parse(original);
    const std::string sealed = *base64Decode(envelope["sealedManifest"].get<std::string>());
    // With a 12-byte nonce in front, offsets 0 and 11 are its ends, 12 is the first ciphertext
    // byte and the last offset falls in the tag.
    for (const std::size_t offset :
         {std::size_t{0}, std::size_t{11}, std::size_t{12}, sealed.size() / 2, sealed.size() - 1}) {
        std::string damaged = sealed;
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0x01);
        Json copy = envelope;
        copy["sealedManifest"] = base64Encode(damaged);
        test::writeWhole(path, copy.dump());
        // The store is still unlocked from SetUp; locking makes unlock start over from the changed
        // file.
        store.lock();
        // A failed tag cannot tell a wrong key from altered data, hence one kind for both.
        EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }),
                  Kind::invalidPasswordOrDamagedVault)
            << offset;
    }
    // The salt is bound into the manifest's authenticated data too.
    Json otherSalt = envelope;
    // Keeping 32 bytes leaves the envelope well formed, so the failure comes from opening the
    // seal. The salt also feeds the key derivation.
    otherSalt["salt"] = base64Encode(std::string(32, 's'));
    test::writeWhole(path, otherSalt.dump());
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }),
              Kind::invalidPasswordOrDamagedVault);
    test::writeWhole(path, original);
    EXPECT_EQ(store.unlock(test::kPassword).size(), 3u);
}

TEST_F(VaultTamperingTest, DamagedManifestFiles) {
    const std::string path = vault + "/manifest.tamrel-vault";
    const std::string original = test::readWhole(path);
    Json envelope = Json::parse(original);
    // Changes one field of an otherwise valid envelope, so each rejection has a single cause.
    const auto with = [&](const char* key, const Json& value) {
        Json copy = envelope;
        copy[key] = value;
        return copy.dump();
    };
    const std::pair<std::string, const char*> table[] = {
        {"", "empty"},
        {original.substr(0, original.size() / 2), "cut short"},
        {original + "}", "a byte more than the object"},
        {with("version", 2), "version 2"},
        {with("iterations", 100000), "100,000 rounds"},
        {with("salt", base64Encode(std::string(16, 's'))), "16-byte salt"},
        {std::string(1'000'000, '['), "deep nesting"},
    };
    for (const auto& [content, what] : table) {
        test::writeWhole(path, content);
        store.lock();
        EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::invalidFormat)
            << what;
        // Status needs no password, so these faults must show from the envelope alone.
        EXPECT_EQ(vaultErrorOf([&] { store.status(); }), Kind::invalidFormat) << what;
    }
    // 32 MiB is 33,554,432 bytes; this is one more.
    const std::string big(33'554'433, ' ');
    test::writeWhole(path, big);
    EXPECT_EQ(vaultErrorOf([&] { store.status(); }), Kind::invalidFormat) << "above 32 MiB";

    ::unlink(path.c_str());
    // Nothing creates the target, so the link dangles. It has to be unlinked before the next
    // write, which would otherwise follow it.
    ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), path.c_str()), 0);
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::invalidFormat);
    ::unlink(path.c_str());
    test::writeWhole(path, original);
    // The content is valid again, so the second name for the file is the only reason to refuse it.
    ASSERT_EQ(::link(path.c_str(), (temp / "manifest-link").c_str()), 0);
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::unsafePath);
    ::unlink(path.c_str());
    ::mkdir(path.c_str(), 0700);
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::unsafePath);
    ::rmdir(path.c_str());
    // The item files are still in the folder, so the absent manifest must not pass for a new,
    // empty vault.
    EXPECT_EQ(vaultErrorOf([&] { store.unlock(test::kPassword); }), Kind::invalidFormat)
        << "a vault with items but no manifest";
}

} // namespace
} // namespace tamrel
