#include "index/IndexingPolicy.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::TempDir;

TEST(IndexingPolicyTest, ExcludedNamesAreExactAndComplete) {
    EXPECT_EQ(IndexingPolicy::excludedNames().size(), 18u);
    for (const char* name : {"node_modules", ".git", ".cache", "build", "dist", "vendor", "Cache"})
        EXPECT_TRUE(IndexingPolicy::isExcludedName(name)) << name;
    // Ordinary folder names on Linux: a music player's "Library", a project's "System".
    for (const char* name : {"Library", "System", "Caches", "Pods", "DerivedData", "keychains",
                             "Node_Modules", "builds", ""})
        EXPECT_FALSE(IndexingPolicy::isExcludedName(name)) << name;
}

TEST(IndexingPolicyTest, SensitiveNames) {
    struct Case {
        const char* name;
        bool sensitive;
    };
    const Case cases[] = {
        {"Secret Santa.docx", true},
        {"AWS_Credentials.csv", true},
        {".ENV.production", true},
        {".env", true},
        {"id_rsa", true},
        {"ID_ED25519", true},
        {"server.PEM", true},
        {"login.keychain-db", true},
        {"profile.mobileprovision", true},
        {"cert.p12", true},
        {"a.key", true},
        {"environment.txt", false},
        {"id_rsa.pub", false},
        {".envrc", false},
        {"notes.txt", false},
        {"keynote.pages", false},
        {"ÜBERSECRET.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexingPolicy::isSensitiveName(c.name), c.sensitive) << c.name;
}

TEST(IndexingPolicyTest, AvailableLocallyIsAnExistingItemThatIsNotALink) {
    TempDir dir;
    const std::string file = dir.createFile("a.txt", "x");
    const std::string folder = dir.createFolder("sub");
    const std::string link = dir.createSymlink("link", file);
    const std::string dangling = dir.createSymlink("dangling", dir / "missing");
    EXPECT_TRUE(IndexingPolicy::isAvailableLocally(file));
    EXPECT_TRUE(IndexingPolicy::isAvailableLocally(folder));
    EXPECT_FALSE(IndexingPolicy::isAvailableLocally(link));
    EXPECT_FALSE(IndexingPolicy::isAvailableLocally(dangling));
    EXPECT_FALSE(IndexingPolicy::isAvailableLocally(dir / "missing"));
    EXPECT_FALSE(IndexingPolicy::isAvailableLocally(""));
}

TEST(IndexingPolicyTest, RefusedScanRoots) {
    const std::string home = "/home/me";
    const std::string cache = "/home/me/.cache";
    struct Case {
        const char* root;
        bool refused;
    };
    const Case cases[] = {
        {"/", true},
        {"/var", true},
        {"/usr", true},
        {"/usr/local/src", true},
        {"/etc", true},
        {"/proc", true},
        {"/lib64/x", true},
        {"/usrdata", false},
        {"/private", false},
        {"/System/x", false},
        {"/Library", false},
        {"/home/me", false},
        {"/home/me/Documents", false},
        {"/home/me/Music/Library", false},
        {"/home/me/project/System", false},
        {"/home/me/node_modules", true},
        {"/home/me/.config", true},
        {"/home/me/.cache/thumbnails", true},
        {"/home/me/.hidden/inner", true},
        {"/home/me/secrets", true},
        {"/media/me/disk/build", true},
        {"/media/me/disk/photos", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexingPolicy::isRefusedScanRoot(c.root, home, cache), c.refused) << c.root;
}

TEST(IndexingPolicyTest, CacheFolderThatIsNotHidden) {
    struct Case {
        const char* path;
        const char* cache;
        const char* home;
        bool inCache;
    };
    const Case cases[] = {
        {"/home/me/cache", "/home/me/cache", "/home/me", true},
        {"/home/me/cache/app/x.bin", "/home/me/cache", "/home/me", true},
        {"/home/me/cached/x", "/home/me/cache", "/home/me", false},
        {"/home/me/Documents", "/home/me/cache", "/home/me", false},
        {"/data/cache/me/x", "/data/cache/me", "/home/me", true},
        // A cache folder set to the home folder, above it or to "/" marks nothing.
        {"/home/me/Documents", "/home/me", "/home/me", false},
        {"/home/me/Documents", "/home", "/home/me", false},
        {"/home/me/Documents", "/", "/home/me", false},
        {"/home/me/Documents", "", "/home/me", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexingPolicy::isInCacheFolder(c.path, c.cache, c.home), c.inCache)
            << c.path << " in " << c.cache;
    EXPECT_TRUE(
        IndexingPolicy::isRefusedScanRoot("/home/me/cache/app", "/home/me", "/home/me/cache"));
    EXPECT_FALSE(
        IndexingPolicy::isRefusedScanRoot("/home/me/cache/app", "/home/me", "/home/me/.cache"));
}

TEST(IndexingPolicyTest, HomeFolderWhoseOwnPathHoldsAnExcludedWordStaysUsable) {
    // A user named "build", or a home below a hidden folder, can still connect the home folder and
    // its ordinary subfolders; names below the home folder are still tested.
    const std::string cache = "/home/build/.cache";
    EXPECT_FALSE(IndexingPolicy::isRefusedScanRoot("/home/build", "/home/build", cache));
    EXPECT_FALSE(IndexingPolicy::isRefusedScanRoot("/home/build/Documents", "/home/build", cache));
    EXPECT_FALSE(IndexingPolicy::isRefusedScanRoot("/data/.homes/secretary",
                                                   "/data/.homes/secretary", cache));
    EXPECT_TRUE(IndexingPolicy::isRefusedScanRoot("/home/build/dist", "/home/build", cache));
    EXPECT_TRUE(IndexingPolicy::isRefusedScanRoot("/home/other/build", "/home/build", cache));
}

TEST(IndexingPolicyTest, UserExclusions) {
    TempDir dir;
    const std::string logs = dir.createFolder("logs");
    const std::string linkToLogs = dir.createSymlink("logs-link", logs);
    struct Case {
        std::string pattern;
        std::string path;
        std::string relative;
        bool matches;
    };
    const Case cases[] = {
        {logs, logs, "logs", true},
        {logs, logs + "/a.txt", "logs/a.txt", true},
        {logs, logs + "2/a.txt", "logs2/a.txt", false},
        {logs + "/", logs + "/deep/a.txt", "logs/deep/a.txt", true},
        {linkToLogs, logs + "/a.txt", "logs/a.txt", true}, // the pattern's links are resolved
        {"*.log", "/r/a/b/c.log", "a/b/c.log", true},
        {"*.log", "/r/c.LOG", "c.LOG", false},
        {"a*c.log", "/r/a/b/c.log", "a/b/c.log", true}, // no flags: "*" crosses "/"
        {"drafts", "/r/x/drafts", "x/drafts", true},
        {"drafts", "/r/x/drafts/a.txt", "x/drafts/a.txt", false},
        {"  drafts\n", "/r/drafts", "drafts", true},
        {"", "/r/a", "a", false},
        {" \t\n", "/r/a", "a", false},
        {"[", "/r/[", "[", true}, // glibc treats an unclosed bracket as itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexingPolicy::matchesExclusion(c.pattern, c.path, c.relative), c.matches)
            << "'" << c.pattern << "' " << c.path;
}

} // namespace
} // namespace tamrel
