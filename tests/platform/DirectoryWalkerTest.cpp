/*
 * Builds small trees in temporary folders and checks which entries walkDirectory visits, in what
 * order, and what it does when told to skip, stop or cancel. The walk() helper runs it with
 * callbacks that record entries and problem messages, so a test compares whole lists and thereby
 * checks order as well as content. The cancellation test calls walkDirectory directly because the
 * helper passes no stop token.
 */
#include "platform/DirectoryWalker.h"

#include "common/Cancelled.h"
#include "support/AsNobody.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace tamrel;

namespace {

struct Walk {
    std::vector<std::string> entries;
    std::vector<std::string> problems;
};

// An empty decide means proceed everywhere; the entry is recorded before decide is asked, so a
// skipped folder and the entry that stops the walk still appear in the result.
Walk walk(const std::string& root, std::function<WalkAction(const WalkEntry&)> decide = {}) {
    Walk result;
    walkDirectory(
        root, {},
        [&](const WalkEntry& entry) {
            // Cutting root.size() + 1 characters removes the root and the slash after it, so root
            // must not end in a slash: with root "/t/x", "/t/x/a/one.txt" becomes "a/one.txt".
            result.entries.push_back(entry.path.substr(root.size() + 1) +
                                     (entry.isSymlink() ? "@" : "") +
                                     (entry.nameIsValidUtf8 ? "" : "!"));
            return decide ? decide(entry) : WalkAction::proceed;
        },
        [&](const std::string& problem) { result.problems.push_back(problem); });
    return result;
}

} // namespace

TEST(DirectoryWalker, PreOrderInNameOrderWithoutFollowingLinks) {
    test::TempDir dir;
    // Created out of name order, so the sorted list expected below cannot come from creation
    // order.
    dir.createFile("b/two.txt");
    dir.createFile("a/one.txt");
    dir.createFile("c.txt");
    dir.createSymlink("link", dir / "a");
    auto result = walk(dir.path());
    EXPECT_EQ(result.entries,
              (std::vector<std::string>{"a", "a/one.txt", "b", "b/two.txt", "c.txt", "link@"}));
    EXPECT_TRUE(result.problems.empty());
}

TEST(DirectoryWalker, SkipsChildrenAndStopsWhenAsked) {
    test::TempDir dir;
    dir.createFile("a/one.txt");
    dir.createFile("b/two.txt");
    auto skipped = walk(dir.path(), [](const WalkEntry& e) {
        return e.name == "a" ? WalkAction::skipChildren : WalkAction::proceed;
    });
    EXPECT_EQ(skipped.entries, (std::vector<std::string>{"a", "b", "b/two.txt"}));
    // Stopping ends the whole walk and not just the current folder, so b is missing too.
    auto stopped = walk(dir.path(), [](const WalkEntry& e) {
        return e.name == "one.txt" ? WalkAction::stop : WalkAction::proceed;
    });
    EXPECT_EQ(stopped.entries, (std::vector<std::string>{"a", "a/one.txt"}));
}

TEST(DirectoryWalker, ReportsAnUnreadableFolderAndGoesOn) {
    test::TempDir dir;
    dir.createFile("locked/secret.txt");
    dir.createFile("open/file.txt");
    for (const char* folder : {"", "open"})
        ::chmod((dir / folder).c_str(), 0755);
    ::chmod((dir / "locked").c_str(), 0);
    // Permission bits do not hold back root, so in a run as root mode 0 alone would not make the
    // folder unreadable.
    test::AsNobody nobody;
    if (!nobody.possible())
        GTEST_SKIP() << test::AsNobody::kUnavailable;
    auto result = walk(dir.path());
    nobody.restore();
    // The locked folder itself is still listed, because its parent can be read.
    EXPECT_EQ(result.entries, (std::vector<std::string>{"locked", "open", "open/file.txt"}));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], dir / "locked" + ": Permission denied");
}

TEST(DirectoryWalker, FlagsNamesThatAreNotUtf8) {
    test::TempDir dir;
    dir.createFile("bad\xff/inside.txt");
    auto result = walk(dir.path());
    EXPECT_EQ(result.entries, (std::vector<std::string>{"bad\xff!"})); // not entered
}

TEST(DirectoryWalker, CancellationThrows) {
    test::TempDir dir;
    dir.createFile("a.txt");
    std::stop_source source;
    // Requested before the walk begins, so the result does not depend on timing.
    source.request_stop();
    EXPECT_THROW(walkDirectory(
                     dir.path(), {}, [](const WalkEntry&) { return WalkAction::proceed; },
                     [](const std::string&) {}, source.get_token()),
                 Cancelled);
}

TEST(DirectoryWalker, NeverEntersProc) {
    EXPECT_TRUE(isOnSpecialFileSystem("/proc"));
    EXPECT_FALSE(isOnSpecialFileSystem("/usr"));
}
