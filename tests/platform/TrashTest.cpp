/*
 * Moves real files, folders and links into a Trash and back, and checks what is left on disk after
 * success, refusal and failure. The TrashTest fixture points XDG_DATA_HOME into a temporary
 * folder, so the Trash under test is dir/xdg/Trash, with the items in files/ and a description of
 * each in info/. The hooks in MoveOptions let a test step in before the info file is made or
 * before the item is moved. parseTrashInfo reads the descriptions independently of the code that
 * writes them.
 */
#include "platform/Trash.h"

#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tamrel::test {
namespace {

// Reads a .trashinfo the way the Trash layout defines it: a "[Trash Info]" group of key=value
// lines, Path percent-decoded.
std::map<std::string, std::string> parseTrashInfo(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // Any other first line gives an empty map, whose Path then reads as an empty string in the
    // comparisons.
    if (line != "[Trash Info]")
        return {};
    std::map<std::string, std::string> keys;
    while (std::getline(lines, line)) {
        // Splits at the first equals sign, so a value may contain further ones; a line without one
        // is passed over.
        auto equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    std::string decoded;
    // This refers into the map, so the decoded text is built separately and stored only after the
    // loop has finished reading.
    const std::string& path = keys["Path"];
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Two characters must follow the percent sign. For "a%20b" the digits "20" give a space, i
        // moves past them, and the result is "a b". Digits that are not hexadecimal at all make
        // stoi throw.
        if (path[i] == '%' && i + 2 < path.size()) {
            decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    keys["Path"] = decoded;
    return keys;
}

// Uses lstat, so a link counts as existing even when its target is gone.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            saved_ = previous;
        ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again and not left as an empty value,
        // which is a different state.
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // Must stay above trash, whose initializer uses it: members are initialized in the order of
    // their declaration.
    TempDir dir;
    std::string trash = dir / "xdg/Trash";
    std::optional<std::string> saved_;
};

TEST_F(TrashTest, MovesTheItemAndDescribesItInTheInfoFile) {
    // A space, a percent sign and a two-byte UTF-8 character: all have to be encoded in the info
    // file's Path, while the names in files/ and info/ keep them as they are.
    std::string path = dir.createFile("docs/my report 100%\xC3\xA9.txt", "text");
    const Date deletion = 1'700'000'000;
    trash::TrashedItem item = trash::moveToTrash(path, {deletion, {}});

    EXPECT_EQ(trash::trashDirectoryFor(dir / "docs"), trash);
    EXPECT_EQ(item.originalPath, path);
    EXPECT_EQ(item.trashedPath, trash + "/files/my report 100%\xC3\xA9.txt");
    EXPECT_EQ(item.infoPath, trash + "/info/my report 100%\xC3\xA9.txt.trashinfo");
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(readFile(item.trashedPath), "text");

    struct stat info {};
    ASSERT_EQ(::stat(item.infoPath.c_str(), &info), 0);
    // Only the owner may read where the item came from.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = readFile(item.infoPath);
    auto keys = parseTrashInfo(text);
    EXPECT_EQ(keys["Path"], path);
    EXPECT_TRUE(text.starts_with("[Trash Info]\nPath=/"));
    // The percent sign itself becomes %25, and the UTF-8 character becomes one escape for each of
    // its two bytes.
    EXPECT_NE(text.find("/my%20report%20100%25%C3%A9.txt\n"), std::string::npos) << text;
    // DeletionDate is in local time without a zone, so the expected text is computed here and the
    // test holds in any time zone.
    std::time_t seconds = static_cast<std::time_t>(deletion);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &local);
    EXPECT_EQ(keys["DeletionDate"], expected);
    EXPECT_TRUE(
        std::regex_match(keys["DeletionDate"], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

TEST_F(TrashTest, TakenNamesAreNeverReplaced) {
    std::string first = dir.createFile("one/a.txt", "first");
    std::string second = dir.createFile("two/a.txt", "second");
    std::string third = dir.createFile("three/a.txt", "third");
    // An item in files/ that has no info file still blocks its name.
    createDirectories(trash + "/files");
    writeFileAtomically(trash + "/files/a 2.txt", "orphan");

    EXPECT_EQ(trash::moveToTrash(first).trashedPath, trash + "/files/a.txt");
    // "a.txt" is taken by the first file and "a 2.txt" by the orphan, so the count goes on to 3.
    EXPECT_EQ(trash::moveToTrash(second).trashedPath, trash + "/files/a 3.txt");
    // A name that appears at the last moment is skipped as well.
    trash::MoveOptions race;
    // Runs when a name has been chosen but the item not yet moved. The third file is first given
    // "a 4.txt"; the file created here takes that name, and the next attempt ends at "a 5.txt".
    // The check on the name keeps the hook from taking that one as well.
    race.beforeMove = [&](const trash::TrashedItem& item) {
        if (item.trashedPath.ends_with("a 4.txt"))
            writeFileAtomically(item.trashedPath, "late");
    };
    EXPECT_EQ(trash::moveToTrash(third, race).trashedPath, trash + "/files/a 5.txt");
    EXPECT_EQ(readFile(trash + "/files/a 2.txt"), "orphan");
    EXPECT_EQ(readFile(trash + "/files/a 4.txt"), "late");
    // A name that was passed over or given up must leave no info file behind, or it would describe
    // an item that did not come from here.
    EXPECT_FALSE(exists(trash + "/info/a 2.txt.trashinfo"));
    EXPECT_FALSE(exists(trash + "/info/a 4.txt.trashinfo"));
    EXPECT_EQ(parseTrashInfo(readFile(trash + "/info/a 5.txt.trashinfo"))["Path"], third);
}

TEST_F(TrashTest, LongNamesAreShortenedToFitTheInfoFile) {
    std::string name = std::string(240, 'n') + ".txt";
    std::string path = dir.createFile(name, "x");
    trash::TrashedItem item = trash::moveToTrash(path);
    std::string trashedName = paths::lastComponent(item.trashedPath);
    // Linux file systems commonly limit a name to 255 bytes. The info file's name is 10 bytes
    // longer than the item's, so the item's may have at most 245.
    EXPECT_LE(trashedName.size() + std::string(".trashinfo").size(), 255u);
    EXPECT_TRUE(trashedName.ends_with(".txt"));
    // Path records the full original name, whatever name the item has in the Trash.
    EXPECT_EQ(parseTrashInfo(readFile(item.infoPath))["Path"], path);
}

TEST_F(TrashTest, FailedMoveRemovesTheInfoFileAndThrows) {
    std::string path = dir.createFile("a.txt", "text");
    trash::MoveOptions vanish;
    // Deleting the item only in this hook makes the move itself fail, at a later point than the
    // path that is missing from the start below.
    vanish.beforeMove = [&](const trash::TrashedItem&) { ::unlink(path.c_str()); };
    try {
        trash::moveToTrash(path, vanish);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(exists(trash + "/info/a.txt.trashinfo"));
    EXPECT_THROW(trash::moveToTrash(dir / "missing.txt"), std::system_error);
}

TEST_F(TrashTest, FoldersAndLinksMoveAsThemselves) {
    std::string folder = dir.createFolder("folder");
    dir.createFile("folder/inside.txt", "x");
    std::string link = dir.createSymlink("link", dir / "folder/inside.txt");
    trash::TrashedItem movedFolder = trash::moveToTrash(folder);
    // The folder was moved first, so the link's target no longer exists at its old path: a link
    // has to move even when it leads nowhere.
    trash::TrashedItem movedLink = trash::moveToTrash(link);
    EXPECT_EQ(readFile(movedFolder.trashedPath + "/inside.txt"), "x");
    struct stat info {};
    // With stat the link would be followed and the check for a link could not succeed.
    ASSERT_EQ(::lstat(movedLink.trashedPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(TrashTest, RestoreMovesBackWithoutReplacingAndForgetsTheInfo) {
    std::string path = dir.createFile("a.txt", "text");
    trash::TrashedItem item = trash::moveToTrash(path);
    dir.createFile("a.txt", "newcomer");
    // The original path is taken again. The refused restore must leave the newcomer, the trashed
    // item and its info file untouched, so that the same call can succeed once the path is free.
    EXPECT_THROW(trash::restoreFromTrash(item.trashedPath, path), std::system_error);
    EXPECT_EQ(dir.read("a.txt"), "newcomer");
    EXPECT_TRUE(exists(item.trashedPath));
    EXPECT_TRUE(exists(item.infoPath));

    ::unlink(path.c_str());
    trash::restoreFromTrash(item.trashedPath, path);
    EXPECT_EQ(dir.read("a.txt"), "text");
    EXPECT_FALSE(exists(item.trashedPath));
    EXPECT_FALSE(exists(item.infoPath));
}

struct TopDirectoryCase {
    std::string name;
    std::function<void(TempDir&)> arrange;
    std::string expected; // relative to the top folder
};

// The shared .Trash counts only if it is a real folder with the sticky bit, which keeps users from
// removing one another's entries. Otherwise the user gets a folder of their own: for user 1000 the
// choice is between .Trash/1000 and .Trash-1000.
TEST(TopDirectoryTrashTest, UsesTheSharedStickyFolderOnlyWhenItIsSafe) {
    const std::string uid = std::to_string(::getuid());
    const std::vector<TopDirectoryCase> cases = {
        {"nothing yet", [](TempDir&) {}, ".Trash-" + uid},
        {"sticky shared folder",
         [](TempDir& top) { ::chmod(top.createFolder(".Trash").c_str(), 01777); }, ".Trash/" + uid},
        {"shared folder without sticky bit",
         [](TempDir& top) { ::chmod(top.createFolder(".Trash").c_str(), 0777); }, ".Trash-" + uid},
        {"shared folder is a link",
         [](TempDir& top) {
             ::chmod(top.createFolder("elsewhere").c_str(), 01777);
             // The target has the sticky bit and mode 01777, so being a link is the one thing that
             // rules it out.
             top.createSymlink(".Trash", top / "elsewhere");
         },
         ".Trash-" + uid},
    };
    for (const TopDirectoryCase& test : cases) {
        TempDir top;
        test.arrange(top);
        EXPECT_EQ(trash::topDirectoryTrash(top.path()), top / test.expected) << test.name;
        struct stat info {};
        // lstat makes a link standing in the folder's place fail the check below.
        ASSERT_EQ(::lstat((top / test.expected).c_str(), &info), 0) << test.name;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << test.name;
        // The folder must be private to its user even where the .Trash around it is open to
        // everyone.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << test.name;
    }
    TempDir top;
    // Here the user's own name is taken by a link. It leads to a real folder, so code that
    // followed it would find a usable place; the expected answer is no Trash at all.
    top.createSymlink(".Trash-" + uid, top / "elsewhere");
    top.createFolder("elsewhere");
    EXPECT_FALSE(trash::topDirectoryTrash(top.path()));
}

// The caller hears of the item's place and the info file's exact text before the info file
// exists, so it can record both first; the info file then holds that text whole. A caller that
// cannot record it keeps the item where it is, with nothing reserved.
TEST_F(TrashTest, TheReservationIsToldOfBeforeItIsMadeAndHoldsWhatItWasToldWhole) {
    const std::string path = dir.createFile("a.txt", "text");
    std::optional<trash::TrashedItem> told;
    std::string toldInfo;
    trash::MoveOptions recording;
    recording.beforeReserve = [&](const trash::TrashedItem& item, const std::string& info) {
        EXPECT_FALSE(exists(item.infoPath)) << "reserved before the caller heard of it";
        EXPECT_TRUE(exists(path));
        told = item;
        toldInfo = info;
    };
    const trash::TrashedItem moved = trash::moveToTrash(path, recording);
    ASSERT_TRUE(told);
    // What the caller recorded in advance has to match the final result, or its record would point
    // to the wrong place.
    EXPECT_EQ(*told, moved);
    EXPECT_EQ(readFile(moved.infoPath), toldInfo);
    EXPECT_EQ(parseTrashInfo(toldInfo)["Path"], path);

    const std::string kept = dir.createFile("b.txt", "text");
    trash::MoveOptions refusing;
    // An exception thrown by the hook must reach the caller of moveToTrash and end the move before
    // anything is changed on disk.
    refusing.beforeReserve = [](const trash::TrashedItem&, const std::string&) {
        throw std::system_error(ENOSPC, std::generic_category(), "journal");
    };
    EXPECT_THROW(trash::moveToTrash(kept, refusing), std::system_error);
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(trash + "/info/b.txt.trashinfo"));
}

// A reservation whose move never happened is removed only while its info file says exactly what
// was reserved: another program may have taken the name since, or be writing its own info file
// under it right now.
TEST_F(TrashTest, AReservationIsForgottenOnlyWhileItSaysWhatWasReserved) {
    const std::string reserved =
        "[Trash Info]\nPath=/home/u/a.txt\nDeletionDate=2024-05-01T10:11:12\n";
    struct Case {
        const char* name;
        std::string info; // the info file as found; empty: a file being written
        bool itemThere;
        bool removed;
    };
    // In the last case the text matches but the item is in files/, so the info file describes
    // something real; deleting it would lose the item's original path.
    const std::vector<Case> cases = {
        {"the reservation, its move never made", reserved, false, true},
        {"another program's item under the name",
         "[Trash Info]\nPath=/home/u/other/a.txt\nDeletionDate=2024-05-01T10:11:30\n", false,
         false},
        {"another program's info file being written", "", false, false},
        {"the reservation, its item moved", reserved, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts without a Trash, since an item left in files/ by one case would change
        // the outcome of another.
        std::filesystem::remove_all(trash);
        dir.createFile("xdg/Trash/info/a.txt.trashinfo", test.info);
        dir.createFolder("xdg/Trash/files");
        if (test.itemThere)
            dir.createFile("xdg/Trash/files/a.txt", "a");
        // Only the item's path is passed; the info file belonging to files/a.txt is
        // info/a.txt.trashinfo.
        trash::forgetReservation(trash + "/files/a.txt", reserved);
        EXPECT_EQ(exists(trash + "/info/a.txt.trashinfo"), !test.removed);
    }
}

TEST(TrashInfoPathTest, EncodesEverythingButUnreservedCharactersAndSlashes) {
    // Slashes stay so that the path keeps its parts, and ~ _ - . stay because they are unreserved
    // in URIs. A question mark or number sign left as it is could be read as the start of a query
    // or fragment.
    EXPECT_EQ(trash::encodeInfoPath("/home/u/a b%#?\xC3\xA9~_-.txt"),
              "/home/u/a%20b%25%23%3F%C3%A9~_-.txt");
}

// Another program reading this Trash (GLib's gio, through the gvfs trash backend in a private
// session bus) lists what this layer put there, with its original path. Skipped where gio, gvfs or
// dbus-run-session is missing.
TEST_F(TrashTest, GioListsTheTrashedItem) {
    if (::system("command -v gio dbus-run-session >/dev/null 2>&1 && test -x /usr/libexec/gvfsd") !=
        0)
        GTEST_SKIP() << "this machine lacks gio, gvfs or dbus-run-session";
    std::string path = dir.createFile("listed by gio.txt", "x");
    trash::moveToTrash(path);
    // The child processes inherit XDG_DATA_HOME and so look at the Trash under test. gvfsd runs in
    // the background, and the pause gives it time to come up before gio asks. gio is the shell's
    // last command, so its failure shows in the exit status.
    FILE* pipe = ::popen("dbus-run-session -- sh -c '/usr/libexec/gvfsd >/dev/null 2>&1 & "
                         "sleep 1; gio list -a trash::orig-path trash://' 2>/dev/null",
                         "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until the child closes its output; calling pclose earlier could cut off a child that
    // is still writing.
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    int status = ::pclose(pipe);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("listed by gio.txt"), std::string::npos) << output;
    EXPECT_NE(output.find("trash::orig-path=" + path), std::string::npos) << output;
}

} // namespace
} // namespace tamrel::test
