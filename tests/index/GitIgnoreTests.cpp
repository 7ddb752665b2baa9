/*
 * Tests how a folder's .gitignore is read into rules and how one pattern is matched against a
 * path. The loading tests write real files into a temporary folder, while the matching test is a
 * table of plain strings below "/r". The expected behaviour is simpler than git's: negated lines
 * are dropped and a leading slash does not anchor.
 */
#include "index/GitIgnore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel {
namespace {

using test::TempDir;

std::vector<std::string> patterns(const std::vector<IgnoreRule>& rules) {
    std::vector<std::string> result;
    for (const IgnoreRule& rule : rules)
        result.push_back(rule.pattern);
    return result;
}

TEST(GitIgnoreTest, ReadsRulesInFileOrder) {
    TempDir dir;
    // Lines are trimmed, and comments, blank lines and "!" lines give no rule. The bytes E2 80 A8
    // (U+2028) and the vertical tab end a line as well, so "tmp" and "other" become rules of their
    // own.
    dir.createFile(".gitignore", "# comment\n  build/  \n!keep.txt\n\n \t \r\n*.log\r\ndocs/*.md"
                                 "\xE2\x80\xA8tmp\x0Bother");
    const auto rules = loadIgnoreRules(dir.path());
    EXPECT_EQ(patterns(rules),
              (std::vector<std::string>{"build/", "*.log", "docs/*.md", "tmp", "other"}));
    for (const IgnoreRule& rule : rules)
        EXPECT_EQ(rule.base, dir.path());
}

TEST(GitIgnoreTest, UnusableFilesGiveNoRules) {
    TempDir dir;
    // FF and FE never occur in UTF-8, and one bad line discards the whole file, including the
    // valid "a" before it.
    dir.createFile("invalid/.gitignore", "a\n\xFF\xFE\n");
    dir.createFile("target.txt", "a\n");
    dir.createFolder("link");
    // The target holds a valid rule, so an empty result shows that the link was not followed.
    dir.createSymlink("link/.gitignore", dir / "target.txt");
    dir.createFolder("folder/.gitignore");
    dir.createFolder("none");
    for (const char* folder : {"invalid", "link", "folder", "none", "missing"})
        EXPECT_TRUE(loadIgnoreRules(dir / folder).empty()) << folder;
}

TEST(GitIgnoreTest, SizeLimitIs128000Bytes) {
    TempDir dir;
    std::string text = "a.txt\n";
    // Padding with "#" makes one long comment, so size alone decides: a file of exactly
    // kMaxIgnoreFileSize bytes is refused, and one byte less is read.
    text.resize(kMaxIgnoreFileSize, '#');
    dir.createFile("exact/.gitignore", text);
    text.resize(kMaxIgnoreFileSize - 1);
    dir.createFile("smaller/.gitignore", text);
    EXPECT_TRUE(loadIgnoreRules(dir / "exact").empty());
    EXPECT_EQ(patterns(loadIgnoreRules(dir / "smaller")), (std::vector<std::string>{"a.txt"}));
}

TEST(GitIgnoreTest, FifoNamedLikeTheIgnoreFileDoesNotBlock) {
    TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a blocking
    // open would hang the test.
    ASSERT_EQ(::mkfifo((dir / ".gitignore").c_str(), 0600), 0);
    EXPECT_TRUE(loadIgnoreRules(dir.path()).empty());
}

TEST(GitIgnoreTest, Matching) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const std::string base = "/r";
    // A match on a parent folder covers what lies below it: "build/" matches "/r/a/build/x/y.o". A
    // slash inside a pattern ties it to the base, so "docs/sub" misses "/r/x/docs/sub", and "*"
    // does not cross a slash.
    const Case cases[] = {
        {"build/", "/r/build", true},
        {"build/", "/r/a/build", true},
        {"build/", "/r/a/build/x/y.o", true},
        {"build/", "/r/builds", false},
        {"/dist", "/r/deep/dist", true}, // a leading slash does not anchor
        {"docs/*.md", "/r/docs/a.md", true},
        {"docs/*.md", "/r/docs/sub/a.md", false},
        {"docs/sub", "/r/docs/sub", true},
        {"docs/sub", "/r/docs/sub/a/b.txt", true},
        {"docs/sub", "/r/docs/subway", false},
        {"docs/sub", "/r/x/docs/sub", false},
        {"*.log", "/r/a/b.log", true},
        {"*.log", "/r/a.log/inner.txt", true},
        {"*.log", "/r2/a.log", false}, // outside the rule's folder
        {"*", "/r", false},            // never the folder itself
        {"r", "/r/x", false},          // the base's own name is not tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(ignoreMatch(c.path, base, c.pattern), c.matches) << c.pattern << " " << c.path;
}

} // namespace
} // namespace tamrel
