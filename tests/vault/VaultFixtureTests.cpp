#include "VaultTestSupport.h"
#include "platform/ExtendedAttributes.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

// A vault written by an earlier build, with the real derivation rounds: format version 1 must
// keep opening it, so its labels, key derivations and layout can never change by accident.
TEST(VaultFixture, OpensAndExportsTheKnownContent) {
    test::TempDir temp;
    const std::string vault = temp / "Vault";
    std::filesystem::copy(std::string(TAMREL_TEST_DATA_DIR) + "/vault/fixture-vault", vault);

    VaultStore store(vault);
    EXPECT_EQ(store.status(), VaultStatus::locked);
    const auto items = store.unlock(test::kPassword);
    ASSERT_EQ(items.size(), 2u);

    const VaultItem& hello = items[0];
    EXPECT_EQ(hello.id, "0304A8E4-E4BA-4B81-A0E4-2072DAD49B7D");
    EXPECT_EQ(hello.name, "hello.txt");
    EXPECT_EQ(hello.size, 24);
    EXPECT_EQ(hello.sha256, "b9b1d25362fa77527509a0b09ceaa3ec08be2797aecb4115529c7dc91849e540");
    EXPECT_EQ(hello.quarantine, "https://example.org/hello.txt");
    const VaultItem& empty = items[1];
    EXPECT_EQ(empty.id, "922F2AF9-B500-455C-80CC-5D1838A4CE79");
    EXPECT_EQ(empty.name, "empty.txt");
    EXPECT_EQ(empty.size, 0);
    EXPECT_FALSE(empty.quarantine);
    EXPECT_GT(hello.importedAt, 1.7e9);

    store.exportFile(hello.id, temp / "hello.txt");
    store.exportFile(empty.id, temp / "empty.txt");
    EXPECT_EQ(test::readWhole(temp / "hello.txt"), "Tamrel keeps this safe.\n");
    EXPECT_EQ(xattr::read(temp / "hello.txt", "user.xdg.origin.url"),
              "https://example.org/hello.txt");
    EXPECT_EQ(test::readWhole(temp / "empty.txt"), "");
}

} // namespace
} // namespace tamrel
