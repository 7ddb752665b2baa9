#include "common/Paths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tamrel;

TEST(Paths, ComponentsAndExtensions) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
    };
    const Case cases[] = {
        {"/a/b.txt", "b.txt", "/a", "txt"},
        {"/a/b/", "b", "/a", ""},
        {"/", "/", "/", ""},
        {"/x.tar.gz", "x.tar.gz", "/", "gz"},
        {"/h/.bashrc", ".bashrc", "/h", ""},
        {"/h/x.", "x.", "/h", ""},
        {"/Report.PDF", "Report.PDF", "/", "PDF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::lastComponent(c.path), c.last) << c.path;
        EXPECT_EQ(paths::parent(c.path), c.parent) << c.path;
        EXPECT_EQ(paths::extension(c.path), c.extension) << c.path;
    }
}

TEST(Paths, StandardizeResolvesDotsLexically) {
    EXPECT_EQ(paths::standardize("/a/./b//c/../d/"), "/a/b/d");
    EXPECT_EQ(paths::standardize("/.."), "/");
    EXPECT_EQ(paths::standardize("/"), "/");
}

TEST(Paths, InsideNeverIncludesTheRootItselfOrASiblingWithTheSamePrefix) {
    EXPECT_TRUE(paths::isInside("/a/b/c", "/a/b"));
    EXPECT_TRUE(paths::isInside("/a/b/c", "/a/b/"));
    EXPECT_FALSE(paths::isInside("/a/b", "/a/b"));
    EXPECT_FALSE(paths::isInside("/a/bc", "/a/b"));
    EXPECT_TRUE(paths::isInside("/x", "/"));
    EXPECT_TRUE(paths::isSameOrInside("/a/b", "/a/b/"));
}

TEST(Paths, ResolveSymlinksKeepsTheMissingTail) {
    test::TempDir dir;
    dir.createFolder("real/sub");
    dir.createSymlink("link", dir / "real");
    EXPECT_EQ(paths::resolveSymlinks(dir / "link/sub"), dir / "real/sub");
    EXPECT_EQ(paths::resolveSymlinks(dir / "link/gone/file.txt"), dir / "real/gone/file.txt");
}
