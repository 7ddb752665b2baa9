#include "index/IndexingPolicy.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::TempDir;

TEST(IndexingPolicyTest, ExcludedNamesAreExactAndComplete) {
    EXPECT_EQ(IndexingPolicy::excludedNames().size(), 24u);
    for (const char* name : {"Library", "node_modules", ".git", "keychains", ".cache", "build"})
        EXPECT_TRUE(IndexingPolicy::isExcludedName(name)) << name;
    for (const char* name : {"library", "Node_Modules", "builds", ""})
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

TEST(IndexingPolicyTest, SystemFolders) {
    for (const char* path : {"/proc", "/proc/1", "/sys/kernel", "/usr", "/usr/share/doc", "/etc",
                             "/var/log", "/lib", "/lib64", "/lib/x86_64-linux-gnu", "/root",
                             "/opt/app", "/run/user/1000", "/boot", "/snap", "/srv/data"})
        EXPECT_TRUE(IndexingPolicy::isSystemFolder(path)) << path;
    for (const char* path :
         {"/", "/home", "/home/me", "/usrdata", "/etcetera", "/tmp", "/media/me"})
        EXPECT_FALSE(IndexingPolicy::isSystemFolder(path)) << path;
}

TEST(IndexingPolicyTest, RefusedScanRoots) {
    const std::string home = "/home/me";
    struct Case {
        const char* root;
        bool refused;
    };
    const Case cases[] = {
        {"/", true},
        {"/private", true},
        {"/var", true},
        {"/usr", true},
        {"/usr/local/src", true},
        {"/System/x", true},
        {"/Library", true},
        {"/etc", true},
        {"/proc", true},
        {"/usrdata", false},
        {"/home/me", false},
        {"/home/me/Documents", false},
        {"/home/me/node_modules", true},
        {"/home/me/Library/Docs", true},
        {"/home/me/.config", true},
        {"/home/me/.hidden/inner", true},
        {"/home/me/secrets", true},
        {"/media/me/disk/build", true},
        {"/media/me/disk/photos", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexingPolicy::isRefusedScanRoot(c.root, home), c.refused) << c.root;
}

TEST(IndexingPolicyTest, HomeFolderWhoseOwnPathHoldsAnExcludedWordStaysUsable) {
    // A user named "build", or a home below a hidden folder, can still connect the home folder and
    // its ordinary subfolders; names below the home folder are still tested.
    EXPECT_FALSE(IndexingPolicy::isRefusedScanRoot("/home/build", "/home/build"));
    EXPECT_FALSE(IndexingPolicy::isRefusedScanRoot("/home/build/Documents", "/home/build"));
    EXPECT_FALSE(
        IndexingPolicy::isRefusedScanRoot("/data/.homes/secretary", "/data/.homes/secretary"));
    EXPECT_TRUE(IndexingPolicy::isRefusedScanRoot("/home/build/dist", "/home/build"));
    EXPECT_TRUE(IndexingPolicy::isRefusedScanRoot("/home/other/build", "/home/build"));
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
