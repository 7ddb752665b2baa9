// An index an earlier Tamrel wrote: brought up to date on a worker, with the user told, and left
// whole when Tamrel quits before the upgrade ends.

#include "index/IndexStore.h"
#include "support/ModelHarness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tamrel {
namespace {

using test::ModelHarness;

const QString kUpdating =
    QStringLiteral("Updating the local index for this version of Tamrel\u2026");

// The index of six files that an earlier layout wrote, kept beside the store's tests.
std::string earlierIndex() {
    const std::string fixture = std::string(TAMREL_TEST_DATA_DIR) + "/index/layout-3.sqlite";
    std::ifstream in(fixture, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_GT(bytes.str().size(), 0u) << fixture;
    return bytes.str();
}

// The upgrade runs on a worker, never on the main thread: the model comes up at once, told that
// the index is being updated, and every list says the library is not there yet; once the upgrade
// ends the library opens on the upgraded index.
TEST(AppModelIndexUpgrade, AnEarlierIndexIsUpgradedOnAWorkerWithTheUserTold) {
    ModelHarness h;
    h.home.createFile("data/index.sqlite", earlierIndex());
    const std::string indexPath = h.dataDirectory + "/index.sqlite";
    auto& model = h.open();
    EXPECT_FALSE(model.isLoaded());
    EXPECT_TRUE(model.folders()->libraryUnavailable());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.statusMessage(), kUpdating);
    EXPECT_EQ(model.folders()->connectionMessageText(), kUpdating);
    EXPECT_TRUE(IndexStore::needsUpgrade(indexPath)); // not on the main thread

    h.settle();
    EXPECT_TRUE(model.isLoaded());
    EXPECT_FALSE(model.folders()->libraryUnavailable());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_NE(model.statusMessage(), kUpdating);
    EXPECT_NE(model.folders()->connectionMessageText(), kUpdating);
    EXPECT_FALSE(IndexStore::needsUpgrade(indexPath));
    EXPECT_EQ(h.store().allFiles().size(), 6u);
}

// Tamrel quitting while the upgrade waits or runs stops it: the earlier index is left as it was,
// nothing is left beside it, and the next start upgrades it and opens the library.
TEST(AppModelIndexUpgrade, AQuitDuringTheUpgradeLeavesTheEarlierIndexWhole) {
    ModelHarness h;
    const std::string earlier = earlierIndex();
    h.home.createFile("data/index.sqlite", earlier);
    const std::string indexPath = h.dataDirectory + "/index.sqlite";
    h.open();
    h.model.reset();
    h.settle();
    EXPECT_TRUE(h.home.read("data/index.sqlite") == earlier); // byte for byte
    EXPECT_TRUE(IndexStore::needsUpgrade(indexPath));
    EXPECT_FALSE(std::filesystem::exists(indexPath + "-upgrade"));

    auto& model = h.open();
    h.settle();
    EXPECT_TRUE(model.isLoaded());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(IndexStore::needsUpgrade(indexPath));
    EXPECT_EQ(h.store().allFiles().size(), 6u);
}

} // namespace
} // namespace tamrel
