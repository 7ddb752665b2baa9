/*
 * Checks which file events must trigger a rescan of the watched folders. Each call to
 * requiresRescan passes a path, a flag mask and the watched list. Some masks force a rescan by
 * themselves, while others leave the decision to where the path lies and which names it contains.
 * The tests share no state, so they can run in any order.
 */
#include "index/FileEventPolicy.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using namespace FileEventPolicy;

constexpr std::uint32_t kItem = EventFlag::itemModified | EventFlag::itemIsFile;

TEST(FileEventPolicyTest, FlagsThatLoseTrackAlwaysRescan) {
    // The path lies outside the watched folder, and the second call watches nothing, so only the
    // flags can produce true. The last mask adds item bits to 0x20 and 0x04, which must not cancel
    // the rescan.
    for (std::uint32_t flags : {0x02u, 0x04u, 0x08u, 0x20u, 0x40u, 0x80u, 0x24u | kItem}) {
        EXPECT_TRUE(requiresRescan("/elsewhere/x", flags, {"/home/me/Docs"})) << flags;
        EXPECT_TRUE(requiresRescan("/elsewhere/x", flags, {})) << flags;
    }
    EXPECT_FALSE(requiresRescan("/home/me/Docs/a.txt", 0x10, {"/home/me/Docs"}));
    EXPECT_TRUE(requiresRescan("/home/me/Docs/a.txt", 0x1010, {"/home/me/Docs"}));
    EXPECT_TRUE(requiresRescan("/home/me/Docs/a.txt", 0x01, {"/home/me/Docs"}));
    // Unlike the masks in the loop, 0x01 still passes through the path rules.
    EXPECT_FALSE(requiresRescan("/home/me/Docs/.git/x", 0x01, {"/home/me/Docs"}));
    EXPECT_FALSE(requiresRescan("/home/me/Docs/a.txt", kItem, {}));
}

TEST(FileEventPolicyTest, PathsBelowAWatchedFolder) {
    const std::vector<std::string> watched = {"/home/me/Docs"};
    struct Case {
        const char* path;
        bool rescan;
    };
    // Names count per component and by exact case. A final .gitignore passes unless a folder above
    // it is excluded, and dot segments resolve first: a/../.env is judged as .env.
    const Case cases[] = {
        {"/home/me/Docs", true},
        {"/home/me/Docs/", true},
        {"/home/me/Docs/report.txt", true},
        {"/home/me/Docs/sub/.gitignore", true},
        {"/home/me/Docs/.gitignore", true},
        {"/home/me/Docs/.gitignore/x", false},
        {"/home/me/Docs/.DS_Store", false},
        {"/home/me/Docs/.git/index", false},
        {"/home/me/Docs/node_modules/pkg/index.js", false},
        {"/home/me/Docs/build/.gitignore", false},
        {"/home/me/Docs/keys/server.pem", false},
        {"/home/me/Docs/Node_Modules/a.js", true},
        {"/home/me/Docs2/a.txt", false},
        {"/home/me/docs/a.txt", false},
        {"/home/me/Docs/a/./b/../c.txt", true},
        {"/home/me/Docs/a/../.env", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(requiresRescan(c.path, kItem, watched), c.rescan) << c.path;
}

TEST(FileEventPolicyTest, PathsAreComparedAsTheyAreSpelled) {
    struct Case {
        const char* path;
        const char* watched;
        bool rescan;
    };
    const Case cases[] = {
        {"/private/var/folders/x/f.txt", "/var/folders/x", false},
        {"/var/tmp/a.txt", "/private/var/tmp", false},
        {"/tmp/x/a.txt", "/private/tmp/x", false},
        {"/etc/x/a.txt", "/private/etc/x", false},
        {"/private/tmp/x/a.txt", "/private/tmp/x", true},
        {"/private/tmpfiles/a", "/tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(requiresRescan(c.path, kItem, {c.watched}), c.rescan)
            << c.path << " watching " << c.watched;
    EXPECT_EQ(normalize("/private/tmpfiles/a"), "/private/tmpfiles/a");
    EXPECT_EQ(normalize("/private/etc"), "/private/etc");
    EXPECT_EQ(normalize("/private/tmp/./x/"), "/private/tmp/x");
    // Trimming the trailing slash must not leave the root empty.
    EXPECT_EQ(normalize("/"), "/");
}

TEST(FileEventPolicyTest, NestedFolders) {
    // Below /A/.hidden the remaining path is just b.txt, so watching the hidden folder itself lets
    // the event through.
    EXPECT_TRUE(requiresRescan("/A/.hidden/b.txt", kItem, {"/A", "/A/.hidden"}));
    EXPECT_FALSE(requiresRescan("/A/.hidden/b.txt", kItem, {"/A"}));
}

} // namespace
} // namespace tamrel
