/*
 * Checks the path helpers in two ways: plain string cases compared with literal results, and cases
 * that build a temporary folder or swap $HOME for a scope. The home folder test first asks for the
 * answer with $HOME unset, then expects that same answer for each value of $HOME that must not be
 * used.
 */
#include "common/Paths.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace tamrel;

TEST(Paths, ComponentsAndExtensions) {
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
    };
    // A trailing slash adds no component, and the root is its own last component and parent. The
    // extension follows the last dot, so "/x.tar.gz" gives "gz"; it is empty when that dot opens
    // the name or ends it.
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
    // The dot and the doubled slash vanish and ".." takes "c" away, which leaves a, b and d.
    EXPECT_EQ(paths::standardize("/a/./b//c/../d/"), "/a/b/d");
    EXPECT_EQ(paths::standardize("/.."), "/");
    EXPECT_EQ(paths::standardize("/"), "/");
}

TEST(Paths, InsideNeverIncludesTheRootItselfOrASiblingWithTheSamePrefix) {
    EXPECT_TRUE(paths::isInside("/a/b/c", "/a/b"));
    EXPECT_TRUE(paths::isInside("/a/b/c", "/a/b/"));
    EXPECT_FALSE(paths::isInside("/a/b", "/a/b"));
    // Shares the characters of "/a/b" but not the component, so a bare prefix comparison would get
    // this wrong.
    EXPECT_FALSE(paths::isInside("/a/bc", "/a/b"));
    EXPECT_TRUE(paths::isInside("/x", "/"));
    EXPECT_TRUE(paths::isSameOrInside("/a/b", "/a/b/"));
}

TEST(Paths, ResolveSymlinksKeepsTheMissingTail) {
    test::TempDir dir;
    dir.createFolder("real/sub");
    dir.createSymlink("link", dir / "real");
    EXPECT_EQ(paths::resolveSymlinks(dir / "link/sub"), dir / "real/sub");
    // Nothing named "gone" exists, yet the link before it is still resolved.
    EXPECT_EQ(paths::resolveSymlinks(dir / "link/gone/file.txt"), dir / "real/gone/file.txt");
}

namespace {

// Sets $HOME (or unsets it, for null) for one scope.
class HomeVariable {
public:
    explicit HomeVariable(const char* value) {
        // Copied into a string, because a later setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("HOME"))
            saved_ = old;
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
    }
    ~HomeVariable() {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};

std::string passwordDatabaseHome() {
    HomeVariable unset(nullptr);
    return paths::homeDirectory();
}

} // namespace

// The home folder is $HOME as the desktop's libraries take it; the password database answers only
// when $HOME is missing or not an absolute path.
TEST(Paths, HomeFolderFollowsTheHomeVariableWhenItIsAbsolute) {
    const tamrel::test::TempDir dir;
    const std::string fromDatabase = passwordDatabaseHome();
    ASSERT_FALSE(fromDatabase.empty());
    struct Case {
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {dir.path(), dir.path()},
        {dir.path() + "/./sub/..", dir.path()},
        {std::string("relative/home"), fromDatabase},
        {std::string(), fromDatabase},
        {std::nullopt, fromDatabase},
    };
    for (const auto& c : cases) {
        // Null unsets the variable, while an empty string sets it to nothing; both cases are
        // covered.
        HomeVariable home(c.home ? c.home->c_str() : nullptr);
        EXPECT_EQ(paths::homeDirectory(), c.expected) << c.home.value_or("(unset)");
    }
    HomeVariable home(dir.path().c_str());
    EXPECT_EQ(paths::picturesDirectory(), dir / "Pictures") << "the folders below home follow it";
}
