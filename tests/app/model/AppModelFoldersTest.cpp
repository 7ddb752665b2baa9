/*
 * Checks how folders join the library: first the bookmarks by which a folder is recognised again,
 * then the choice of folders through the chooser. The bookmark tests use real folders in a
 * temporary directory, because a bookmark carries device and inode numbers besides the path. The
 * model tests ask for the chooser and then call the picker's completion by hand, with paths or
 * with nullopt for a cancelled choice. Roots, saved settings and messages are checked directly
 * afterwards, without settling, so a choice must take effect before the completion returns.
 */
#include "common/Json.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/ScopedEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// Covers three outcomes: the same folder resolves as fresh, an empty path gives no result, and a
// different folder at the path resolves but is marked stale.
TEST(PosixFolderAccess, BookmarksResolveUntilTheFolderIsReplaced) {
    test::TempDir dir;
    const std::string folder = dir.createFolder("Docs");
    PosixFolderAccess access;
    const std::string bookmark = access.makeBookmark(folder);
    const Json json = Json::parse(bookmark);
    EXPECT_EQ(json["path"], folder);
    EXPECT_TRUE(json.contains("device"));
    EXPECT_TRUE(json.contains("inode"));

    auto resolved = access.resolveBookmark(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_FALSE(resolved->stale);

    // Renamed rather than deleted, so the old folder keeps its inode. The new Docs therefore
    // cannot receive the same number and pass for the old one.
    std::rename(folder.c_str(), (dir / "Kept").c_str());
    EXPECT_FALSE(access.resolveBookmark(bookmark)); // nothing at the path
    dir.createFolder("Docs");
    resolved = access.resolveBookmark(bookmark);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->stale); // another folder now lives there

    // Making a bookmark of a plain file throws, while resolving unreadable text just gives no
    // result.
    dir.createFile("file.txt");
    EXPECT_THROW(access.makeBookmark(dir / "file.txt"), std::system_error);
    EXPECT_FALSE(access.resolveBookmark("not json"));
}

// A folder kept by the path of a link to it resolves to the folder the link points to, to be kept
// anew by its own path.
TEST(PosixFolderAccess, ABookmarkMadeThroughALinkResolvesToTheFolderItPointsTo) {
    test::TempDir dir;
    // Made canonical because the temporary directory may itself lie behind a link, and the
    // resolved path is compared as text.
    const std::string folder = std::filesystem::canonical(dir.createFolder("Real/Docs"));
    const std::string link = dir / "Link";
    std::filesystem::create_directory_symlink(dir / "Real", link);
    PosixFolderAccess access;
    // The link stands above Docs, not in its place, so the whole path has to be resolved. The
    // folder is the same one, yet the result is stale because its path differs from the one kept.
    auto resolved = access.resolveBookmark(access.makeBookmark(link + "/Docs"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_TRUE(resolved->stale);
    // The second round starts from the resolved path, so path and folder agree and nothing is left
    // to renew.
    resolved = access.resolveBookmark(access.makeBookmark(resolved->path));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, folder);
    EXPECT_FALSE(resolved->stale);
}

// Walks one model through three choices: two separate folders, then the folder around them, then
// one of the two again. Each step relies on the roots left by the one before.
TEST(AppModelFolders, ChosenFoldersAreGrantedSavedAndNested) {
    ModelHarness h;
    auto& model = h.open();
    const std::string a = h.home.createFolder("me/A");
    const std::string b = h.home.createFolder("me/B");
    std::vector<std::vector<FolderGrant>> told;
    model.onLibraryAccessChanged = [&](const std::vector<FolderGrant>& roots) {
        told.push_back(roots);
    };

    model.folders()->presentFolderPicker(std::nullopt, false);
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests[0].prompt, "Allow this folder");
    model.folders()->presentFolderPicker(std::nullopt, false); // one chooser at a time
    EXPECT_EQ(h.picker->requests.size(), 1u);
    // The trailing slash on the second path must be gone from the stored root, or later
    // comparisons of paths would miss it.
    h.picker->completion(std::vector<std::string>{a, b + "/"});
    ASSERT_EQ(model.folders()->roots().size(), 2u);
    EXPECT_EQ(model.folders()->roots()[1].path, b);
    EXPECT_TRUE(model.folders()->roots()[1].bookmark);
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"].size(), 2u);
    // The message names folders by their last part, not by their full path.
    EXPECT_EQ(model.statusMessage(), "Updating files and cleanup for A, B\u2026");
    // Two folders granted in one choice are told in a single call.
    EXPECT_EQ(told.size(), 1u);

    // The enclosing folder absorbs both.
    model.folders()->presentFolderPicker(std::nullopt, false);
    // Both me/A and me/B lie inside me, so two roots become one. The scoped paths must shrink as
    // well, leaving no separate access for the inner folders.
    h.picker->completion(std::vector<std::string>{h.home / "me"});
    ASSERT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(model.folders()->roots()[0].path, h.home / "me");
    EXPECT_EQ(AppModelTestAccess::scopedPaths(model), std::vector<std::string>{h.home / "me"});

    // A folder inside a connected one adds nothing.
    model.folders()->presentFolderPicker(std::nullopt, false);
    // The root count stays at 1, and the user gets a connection message naming both folders.
    h.picker->completion(std::vector<std::string>{a});
    EXPECT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(model.folders()->connectionMessage(), "A is already included in me.");
}

TEST(AppModelFolders, SystemHiddenAndCacheFoldersAreRefused) {
    // The last path ends in a visible name, app, but lies under a hidden folder, so each part of a
    // path matters and not just the last.
    for (const std::string& chosen :
         {std::string("/"), std::string("/usr"), std::string("/var/tmp"), std::string("/lib64"),
          std::string("/home/x/.config"), std::string("/home/x/.cache/app")}) {
        // A new model for each path, so an error left by one refusal cannot satisfy the check of
        // the next.
        ModelHarness h;
        auto& model = h.open();
        model.folders()->presentFolderPicker(std::nullopt, false);
        h.picker->completion(std::vector<std::string>{chosen});
        EXPECT_TRUE(model.folders()->roots().empty()) << chosen;
        EXPECT_EQ(model.errorMessage(),
                  "Choose a personal work folder. System, hidden and cache folders are excluded.")
            << chosen;
    }
}

TEST(AppModelFolders, CacheFolderThatIsNotHiddenIsRefused) {
    ModelHarness h;
    const std::string cache = h.home.createFolder("cache");
    // Set before the model opens. The folder's name has no leading dot, so only this variable
    // marks it as a cache, and the folder chosen below lies inside it.
    test::ScopedEnvironment cacheHome("XDG_CACHE_HOME", cache);
    auto& model = h.open();
    model.folders()->presentFolderPicker(std::nullopt, false);
    h.picker->completion(std::vector<std::string>{h.home.createFolder("cache/app")});
    EXPECT_TRUE(model.folders()->roots().empty());
    EXPECT_EQ(model.errorMessage(),
              "Choose a personal work folder. System, hidden and cache folders are excluded.");
}

// Names of the other platform's system folders are ordinary folders on Linux.
TEST(AppModelFolders, LibraryAndSystemNamedFoldersAreConnected) {
    // The names Library and System alone must not cause a refusal.
    for (const std::string relative : {"Music/Library", "project/System"}) {
        ModelHarness h;
        auto& model = h.open();
        const std::string chosen = h.home.createFolder(relative);
        model.folders()->presentFolderPicker(std::nullopt, false);
        h.picker->completion(std::vector<std::string>{chosen});
        ASSERT_EQ(model.folders()->roots().size(), 1u) << relative;
        EXPECT_EQ(model.folders()->roots()[0].path, chosen);
    }
}

TEST(AppModelFolders, CancellingTheChooserChangesNothing) {
    ModelHarness h;
    auto& model = h.open();
    model.folders()->presentFolderPicker(std::nullopt, false);
    // Cancelling must also end the pending request; otherwise the rule of one chooser at a time
    // would block the next call, and the count below would stay at 1.
    h.picker->completion(std::nullopt);
    EXPECT_TRUE(model.folders()->roots().empty());
    model.folders()->presentFolderPicker(std::nullopt, false); // the chooser may be shown again
    EXPECT_EQ(h.picker->requests.size(), 2u);
}

} // namespace
} // namespace tamrel
