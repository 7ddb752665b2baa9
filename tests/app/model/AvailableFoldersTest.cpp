/*
 * Checks which records count as lying under a connected folder that can be reached. The table
 * pairs a record's path and indexed root with the expected verdict, and the test body asks both
 * the AvailableFolders object and the free function, which have to agree.
 */
#include "model/AvailableFolders.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

// Fills in just the path and the root, the fields these cases vary; the rest keeps its defaults.
FileRecord stored(std::string path, std::string rootPath) {
    FileRecord record;
    record.path = std::move(path);
    record.rootPath = std::move(rootPath);
    return record;
}

struct AdmitCase {
    const char* name;
    FileRecord record;
    bool admitted;
};

class AvailableFoldersAdmits : public testing::TestWithParam<AdmitCase> {};

TEST_P(AvailableFoldersAdmits, ARecordUnderAnAvailableConnectedFolder) {
    // One plain folder, one that is connected but marked unavailable, and one spelled with a
    // trailing slash, so that spelling is tested on the folder's side as well as on the record's.
    const std::vector<FolderGrant> roots{
        {"/home/ada/Docs", std::nullopt, true},
        {"/home/ada/Offline", std::nullopt, false},
        {"/home/ada/Music/", std::nullopt, true},
    };
    const AdmitCase& c = GetParam();
    EXPECT_EQ(AvailableFolders(roots).admits(c.record), c.admitted);
    EXPECT_EQ(isUnderAvailableFolder(c.record, roots), c.admitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AvailableFoldersAdmits,
    testing::Values(
        AdmitCase{"ExactRoot", stored("/home/ada/Docs/a.txt", "/home/ada/Docs"), true},
        // The index may hold the root in another spelling than the connected folder.
        AdmitCase{"RootWithTrailingSlash", stored("/home/ada/Docs/a.txt", "/home/ada/Docs/"), true},
        AdmitCase{"RootWithDotComponents", stored("/home/ada/Docs/a.txt", "/home/ada/./Docs"),
                  true},
        AdmitCase{"GrantWithTrailingSlash", stored("/home/ada/Music/b.mp3", "/home/ada/Music"),
                  true},
        AdmitCase{"UnavailableFolder", stored("/home/ada/Offline/c.txt", "/home/ada/Offline"),
                  false},
        AdmitCase{"FolderNotConnected", stored("/home/ada/Other/d.txt", "/home/ada/Other"), false},
        // A folder inside a connected one is not the root the record was indexed under.
        AdmitCase{"RootInsideAConnectedFolder",
                  stored("/home/ada/Docs/x/e.txt", "/home/ada/Docs/x"), false},
        AdmitCase{"PathOutsideItsRoot", stored("/etc/passwd", "/home/ada/Docs"), false},
        AdmitCase{"PathEscapingItsRoot",
                  stored("/home/ada/Docs/../Offline/c.txt", "/home/ada/Docs"), false},
        AdmitCase{"SiblingWithTheRootAsPrefix", stored("/home/ada/Docs2/f.txt", "/home/ada/Docs"),
                  false}),
    [](const testing::TestParamInfo<AdmitCase>& testCase) {
        // The name becomes part of the test's name, so it has to be unique in the table and made
        // of letters and digits.
        return std::string(testCase.param.name);
    });

TEST(AvailableFolders, NoConnectedFolderAdmitsNothing) {
    EXPECT_FALSE(isUnderAvailableFolder(stored("/a/b", "/a"), {}));
}

} // namespace
} // namespace tamrel
