/*
 * Exercises the key chain and the sealed formats from password to item file. A password and a salt
 * give a master key, and the master key with an item id gives an item key. The cipher tests seal
 * one short text and then try to open it with one thing changed at a time. The last test does the
 * same to an encoded item file kept in memory files, and measures how much plaintext came out
 * before the fault.
 */
#include "VaultTestSupport.h"
#include "common/Digest.h"
#include "common/UniqueFd.h"
#include "vault/ItemFile.h"
#include "vault/VaultCrypto.h"
#include "vault/VaultError.h"
#include "vault/VaultFormat.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tamrel {
namespace {

using Kind = VaultError::Kind;
using test::vaultErrorOf;

// The span borrows the text and owns nothing, so the string must outlive the call that reads it. A
// temporary passed here lasts until the end of its full expression, which is long enough for the
// calls below.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string textOf(const SecureBuffer& buffer) {
    return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

TEST(VaultCrypto, Pbkdf2MatchesKnownVector) {
    // PBKDF2-HMAC-SHA256("password", "salt", 1 round, 32 bytes).
    const auto key = vaultcrypto::deriveMasterKey("password", bytesOf("salt"), 1);
    EXPECT_EQ(hex(key->bytes()),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
}

TEST(VaultCrypto, PasswordBytesAreUsedAsTyped) {
    const std::string salt(32, 's');
    // Composed and decomposed "é" are different passwords: nothing is normalised.
    const auto composed = vaultcrypto::deriveMasterKey("caf\xc3\xa9", bytesOf(salt), 10);
    // Here é is the letter e and a combining accent, bytes 65 cc 81, where the composed form is c3
    // a9. Both look the same on screen.
    const auto decomposed = vaultcrypto::deriveMasterKey("cafe\xcc\x81", bytesOf(salt), 10);
    EXPECT_NE(textOf(*composed), textOf(*decomposed));
}

TEST(VaultCrypto, PasswordLengthLimit) {
    const std::string salt(32, 's');
    // 4096 bytes are still taken. One byte more is refused with the same kind as a wrong password.
    EXPECT_NO_THROW(vaultcrypto::deriveMasterKey(std::string(4096, 'p'), bytesOf(salt), 10));
    EXPECT_EQ(vaultErrorOf(
                  [&] { vaultcrypto::deriveMasterKey(std::string(4097, 'p'), bytesOf(salt), 10); }),
              Kind::invalidPasswordOrDamagedVault);
}

TEST(VaultCrypto, ItemKeysDependOnTheId) {
    const auto master = vaultcrypto::deriveMasterKey("password", bytesOf("salt"), 1);
    // The two ids differ in their last digit alone, and that must be enough to give different
    // keys.
    const auto a = vaultcrypto::deriveItemKey(*master, "0F8FAD5B-D9CB-469F-A165-70867728950E");
    const auto b = vaultcrypto::deriveItemKey(*master, "0F8FAD5B-D9CB-469F-A165-70867728950F");
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(textOf(*a), textOf(*b));
    EXPECT_NE(textOf(*a), textOf(*master));
}

TEST(VaultCrypto, MasterKeyMemoryIsLocked) {
    const auto key = vaultcrypto::deriveMasterKey("password", bytesOf("salt"), 1);
    EXPECT_TRUE(key->lockedInMemory()); // RLIMIT_MEMLOCK always allows one page
}

TEST(VaultCrypto, SealedBoxesOpenOnlyUnchanged) {
    const auto key = vaultcrypto::deriveMasterKey("password", bytesOf("salt"), 1);
    const auto otherKey = vaultcrypto::deriveMasterKey("passwore", bytesOf("salt"), 1);
    vaultcrypto::GcmCipher cipher(*key);
    const std::string plaintext = "a secret worth keeping";
    // A box is 12 bytes of nonce, the ciphertext at the plaintext's length and 16 bytes of tag: 22
    // + 28 = 50 here. seal writes through a bare pointer, so the room must exist beforehand.
    std::string box(plaintext.size() + 28, '\0');
    cipher.seal(bytesOf("aad"), bytesOf(plaintext), reinterpret_cast<std::uint8_t*>(box.data()));
    std::string again(box.size(), '\0');
    cipher.seal(bytesOf("aad"), bytesOf(plaintext), reinterpret_cast<std::uint8_t*>(again.data()));
    EXPECT_NE(box.substr(0, 12), again.substr(0, 12)) << "every box gets a fresh nonce";

    std::string opened(plaintext.size(), '\0');
    auto out = reinterpret_cast<std::uint8_t*>(opened.data());
    ASSERT_TRUE(cipher.open(bytesOf("aad"), bytesOf(box), out));
    EXPECT_EQ(opened, plaintext);

    // The buffer still holds the plaintext of the successful open, so zeros after this call show
    // that the failure cleared it.
    EXPECT_FALSE(cipher.open(bytesOf("aaD"), bytesOf(box), out));
    EXPECT_EQ(opened, std::string(plaintext.size(), '\0')) << "a failed open wipes its output";
    EXPECT_FALSE(vaultcrypto::GcmCipher(*otherKey).open(bytesOf("aad"), bytesOf(box), out));
    // 27 bytes is one short of a nonce and a tag around nothing, so no ciphertext length can be
    // computed: 27 - 28 would wrap around in unsigned arithmetic.
    EXPECT_FALSE(cipher.open(bytesOf("aad"), bytesOf(box.substr(0, 27)), out));
    // Offsets 0 and 11 are the ends of the nonce, 12 and 20 lie in the ciphertext, and 34 and 49
    // are the first and last bytes of the tag.
    for (std::size_t at : {0u, 11u, 12u, 20u, 34u, 49u}) {
        std::string flipped = box;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_FALSE(cipher.open(bytesOf("aad"), bytesOf(flipped), out)) << at;
    }
}

// An item file's plaintext reaches the output only chunk by chunk, each after its tag passed.
TEST(VaultItemFile, UnverifiedPlaintextNeverReachesTheOutput) {
    const auto master = vaultcrypto::deriveMasterKey("password", bytesOf("salt"), 1);
    VaultItem item;
    item.id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const std::string content = test::sampleContent(2 * 1'048'576 + 7);
    item.size = static_cast<std::int64_t>(content.size());
    const auto itemKey = vaultcrypto::deriveItemKey(*master, item.id);

    // The write leaves the file position at the end, hence the rewind before the descriptor is
    // handed on. EXPECT is used because ASSERT needs a function that returns void.
    const auto memoryFile = [](const std::string& data) {
        UniqueFd fd(::memfd_create("vault-test", MFD_CLOEXEC));
        EXPECT_EQ(::write(fd.get(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
        ::lseek(fd.get(), 0, SEEK_SET);
        return fd;
    };
    const UniqueFd source = memoryFile(content);
    const UniqueFd encoded(::memfd_create("vault-test", MFD_CLOEXEC));
    item.sha256 = itemfile::encode(source.get(), encoded.get(), item.id, item.size, *itemKey, {});
    EXPECT_EQ(item.sha256, hex(Sha256::of(content)));
    std::string sealed(static_cast<std::size_t>(::lseek(encoded.get(), 0, SEEK_END)), '\0');
    ASSERT_EQ(::pread(encoded.get(), sealed.data(), sealed.size(), 0),
              static_cast<ssize_t>(sealed.size()));
    ASSERT_EQ(sealed.size(), 3 * (4 + 28) + content.size());

    // A full record is 4 bytes, then 12 of nonce, 1,048,576 of ciphertext and 16 of tag, 1,048,608
    // in all. The flip offsets add up from these: the second case lands 8 bytes into the tag of
    // chunk 1.
    const std::size_t record = 4 + 1'048'576 + 28;
    struct Case {
        std::size_t flipAt;
        std::size_t verifiedBytes; // plaintext allowed to reach the output before the fault
    };
    const Case table[] = {
        {4 + 12 + 100, 0},                        // ciphertext of chunk 0
        {record + 4 + 1'048'576 + 20, 1'048'576}, // tag of chunk 1
        {2 * record + 5, 2 * 1'048'576},          // nonce of chunk 2
    };
    for (const Case& c : table) {
        std::string damaged = sealed;
        damaged[c.flipAt] = static_cast<char>(damaged[c.flipAt] ^ 0x80);
        const UniqueFd in = memoryFile(damaged);
        const UniqueFd out(::memfd_create("vault-test", MFD_CLOEXEC));
        EXPECT_EQ(vaultErrorOf([&] { itemfile::decrypt(in.get(), item, *itemKey, out.get(), {}); }),
                  Kind::damagedFile);
        // The length of the output is the proof: nothing of the failing chunk was written, while
        // the chunks that passed before it remain.
        EXPECT_EQ(::lseek(out.get(), 0, SEEK_END), static_cast<off_t>(c.verifiedBytes)) << c.flipAt;
    }
}

} // namespace
} // namespace tamrel
