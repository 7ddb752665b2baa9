/*
 * Prepares a data directory in some state (empty, valid, outdated, damaged or blocked), opens the
 * model on it and checks what was loaded, what the user is told and what was written back.
 * Settings have to be in place before open(), which reads them; scans and monitor starts are
 * checked after settle(). The saved JSON is compared as well as the model, because a start also
 * corrects what it read: folder paths, bookmarks, missing keys and file modes. When the data
 * folder itself cannot be used, nothing may be written at all.
 */
#include "common/Json.h"
#include "common/Paths.h"
#include "model/AppPlans.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// The mask removes the file type and keeps the permission bits along with set-id and sticky, so a
// stray special bit fails a comparison too. If stat fails, the test is marked as failed and the
// zeroed structure gives mode 0.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Builds complete settings with one grant. Without a bookmark the key is left out and not set to
// null, which is how a folder listed without one looks to the model.
std::string grantJson(const std::string& path, const std::optional<std::string>& bookmark) {
    Json grant{{"path", path}, {"available", true}};
    if (bookmark)
        grant["bookmark"] = base64Encode(*bookmark);
    Json json{{"roots", Json::array({grant})}, {"spaces", Json::array()},
              {"searches", Json::array()},     {"exclusions", "node_modules"},
              {"appearance", "dark"},          {"developerMode", false},
              {"shortcutChoice", "disabled"}};
    return json.dump();
}

TEST(AppModelStartUp, FirstLaunchWritesTheDefaults) {
    ModelHarness h;
    auto& model = h.open();
    EXPECT_TRUE(model.isLoaded());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(modeOf(h.dataDirectory), 0700u);
    EXPECT_EQ(modeOf(h.dataDirectory + "/preferences.json"), 0600u);
    const Json json = Json::parse(h.readPreferences());
    for (const char* key : {"roots", "spaces", "searches", "exclusions", "appearance",
                            "developerMode", "shortcutChoice"})
        EXPECT_TRUE(json.contains(key)) << key;
    EXPECT_EQ(json["homeAccessOffered"], false);
    EXPECT_EQ(json["themeChoice"], "minimal");
    EXPECT_FALSE(json.contains("recentlyDeletedSpace"));
    // The default text is compared by length alone, in bytes here and in UTF-16 units below. The
    // two agree only as long as the text is plain ASCII.
    EXPECT_EQ(json["exclusions"].get<std::string>().size(), 77u);
    EXPECT_EQ(model.settings()->exclusions().size(), 77);
}

TEST(AppModelStartUp, TightensAnExistingDataDirectoryAndSettingsFile) {
    ModelHarness h;
    const std::string path = h.writePreferences(grantJson("/nowhere", std::nullopt));
    ::chmod(h.dataDirectory.c_str(), 0755);
    ::chmod(path.c_str(), 0644);
    // The modes were loosened just before this, so the owner-only modes checked below can come
    // only from the start itself.
    h.open();
    EXPECT_EQ(modeOf(h.dataDirectory), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(AppModelStartUp, ResolvesGrantsAndSavesWhatItLearned) {
    ModelHarness h;
    const std::string docs = h.home.createFolder("Docs");
    const std::string renewed = h.home.createFolder("Renewed");
    PosixFolderAccess access;
    const std::string staleBookmark = access.makeBookmark(renewed);
    ::rename(renewed.c_str(), (h.home / "Moved").c_str());
    h.home.createFolder("Renewed"); // same path, another folder: the bookmark is stale
    // The path is untidy on purpose, and the folder sub is never made: it must still come out as
    // the plain path of Docs, in the model and in the saved file.
    Json json = Json::parse(grantJson(docs + "/./sub/../", access.makeBookmark(docs)));
    json["roots"].push_back({{"path", "/gone"}, {"available", true}});
    // Saved as unavailable and with a bookmark that no longer fits. As a folder does exist at the
    // path, the start makes it available again and replaces the bookmark.
    json["roots"].push_back(
        {{"path", renewed}, {"available", false}, {"bookmark", base64Encode(staleBookmark)}});
    h.writePreferences(json.dump());

    auto& model = h.open(/*automaticallyScan=*/true);
    h.settle();
    ASSERT_EQ(model.folders()->roots().size(), 3u);
    EXPECT_EQ(model.folders()->roots()[0].path, docs);
    EXPECT_TRUE(model.folders()->roots()[0].available);
    EXPECT_EQ(model.folders()->roots()[1].path, "/gone");
    EXPECT_FALSE(model.folders()->roots()[1].available); // no bookmark: unavailable, kept
    EXPECT_TRUE(model.folders()->roots()[2].available);
    ASSERT_TRUE(model.folders()->roots()[2].bookmark);
    EXPECT_NE(*model.folders()->roots()[2].bookmark, staleBookmark);
    EXPECT_EQ(model.settings()->appearance(), "dark");

    const Json saved = Json::parse(h.readPreferences());
    EXPECT_EQ(saved["roots"][0]["path"], docs);
    EXPECT_FALSE(saved["roots"][1].contains("bookmark"));
    EXPECT_EQ(saved["roots"][1]["available"], false);
    // The new bookmark must reach the file as well, or the next start would find the stale one
    // again.
    EXPECT_EQ(base64Decode(saved["roots"][2]["bookmark"].get<std::string>()),
              model.folders()->roots()[2].bookmark);
    // Monitoring starts once, with the two usable folders in their saved order; the missing one is
    // kept in the list but not watched.
    ASSERT_EQ(h.monitorLog->starts.size(), 1u);
    EXPECT_EQ(h.monitorLog->starts[0], (std::vector<std::string>{docs, renewed}));
}

// A folder the start could not vouch for (listed without a bookmark, or its disk away then) is
// found by the first scan, and from then on its changes are watched like the others'.
TEST(AppModelStartUp, FoldersTheFirstScanFindsAreWatched) {
    struct Case {
        const char* name;
        bool bookmarked;
        bool diskAwayAtStart;
    };
    // In the first case neither folder has a bookmark; in the second both have one, but a disk is
    // reported away once.
    for (const Case& c : {Case{"no bookmark", false, false}, Case{"disk came back", true, true}}) {
        ModelHarness h;
        const std::string docs = h.home.createFolder("Docs");
        const std::string downloads = h.home.createFolder("Downloads");
        h.home.createFile("Docs/note.txt", "note");
        PosixFolderAccess access;
        Json json = Json::parse(grantJson(
            docs, c.bookmarked ? std::optional(access.makeBookmark(docs)) : std::nullopt));
        json["roots"].push_back({{"path", downloads}, {"available", true}});
        if (c.bookmarked)
            json["roots"][1]["bookmark"] = base64Encode(access.makeBookmark(downloads));
        h.writePreferences(json.dump());
        // The exchange hands back the first value and leaves false behind, so in the second case
        // only the first question is answered with away. The flag is shared because the harness
        // keeps the lambda and, being declared earlier, outlives this variable.
        auto away = std::make_shared<bool>(c.diskAwayAtStart);
        h.diskAbsence = [away](const std::string&, IndexStore&) {
            return std::exchange(*away, false);
        };

        auto& model = h.open(/*automaticallyScan=*/true);
        h.settle();
        ASSERT_EQ(model.folders()->roots().size(), 2u) << c.name;
        EXPECT_TRUE(model.folders()->roots()[0].available) << c.name;
        ASSERT_FALSE(h.monitorLog->starts.empty()) << c.name;
        // Monitoring may start more than once as folders are found, so the last list is the one
        // that counts.
        EXPECT_EQ(h.monitorLog->starts.back(), (std::vector<std::string>{docs, downloads}))
            << c.name;
    }
}

// A folder connected through a link (by an earlier Tamrel, which kept the link) is the folder the
// link points to from the next start on: that is what is kept, listed once and indexed.
TEST(AppModelStartUp, AFolderConnectedThroughALinkBecomesTheFolderItPointsTo) {
    ModelHarness h;
    // The temporary home may itself lie behind a link. The expected path is resolved first, so
    // that it can equal the resolved path the model keeps.
    const std::string target = std::filesystem::canonical(h.home.createFolder("Work/Real"));
    h.home.createFile("Work/Real/plan.txt", "plan");
    const std::string link = h.home / "Shortcut";
    std::filesystem::create_directory_symlink(target, link);
    PosixFolderAccess access;
    // Two grants lead to one folder, the first through the link and the second directly. Once the
    // link is resolved they are duplicates, and one root must remain.
    Json json = Json::parse(grantJson(link, access.makeBookmark(link)));
    json["roots"].push_back({{"path", target},
                             {"available", true},
                             {"bookmark", base64Encode(access.makeBookmark(target))}});
    h.writePreferences(json.dump());

    auto& model = h.open(/*automaticallyScan=*/true);
    h.settle();
    ASSERT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(model.folders()->roots()[0].path, target);
    EXPECT_TRUE(model.folders()->roots()[0].available);
    const Json saved = Json::parse(h.readPreferences());
    ASSERT_EQ(saved["roots"].size(), 1u);
    EXPECT_EQ(saved["roots"][0]["path"], target);
    // The bookmark is itself JSON with a path of its own, so it is checked apart from the path of
    // the grant: both have to name the real folder and not the link.
    EXPECT_EQ(
        Json::parse(
            base64Decode(saved["roots"][0]["bookmark"].get<std::string>()).value_or(""))["path"],
        target);
    // One entry, not two: the file was not indexed once through the link and again through its
    // real path.
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(model.files()->front().path, target + "/plan.txt");
}

// Damaged settings, and anything in their place that is not a settings file, are kept aside and
// the library opens (DataFolderFilesTest); a start that fails before it reads them (here the data
// folder cannot be made) is shown, and nothing is written in their place.
TEST(AppModelStartUp, SettingsThatCannotBeReadAreShownAndNeverReplaced) {
    ModelHarness h;
    h.home.createFile("data", "a file where the data folder belongs");
    auto& model = h.open(/*automaticallyScan=*/true);
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith("Could not open the local library: "));
    EXPECT_FALSE(model.isLoaded());
    EXPECT_TRUE(model.folders()->roots().empty());
    EXPECT_EQ(model.settings()->exclusions(), "");
    EXPECT_FALSE(AppModelTestAccess::hasMonitor(model));
    EXPECT_EQ(AppModelTestAccess::store(model), nullptr);

    // With an open library these calls would change and save the settings. Here they must leave
    // the blocking file as it is and put nothing in the queue.
    model.settings()->setAppearance("dark");
    model.setQuery("report");
    model.projects()->saveSearch("mine");
    model.projects()->createSpace("Trip");
    h.settle();
    EXPECT_EQ(h.home.read("data"), "a file where the data folder belongs");
    EXPECT_FALSE(h.home.exists("data-damaged"));
    EXPECT_EQ(h.executor->pending(), 0u);
}

// A number too large to hold gives the damaged-settings sentence like any other JSON fault, and
// never the file's bytes.
TEST(AppModelStartUp, ANumberOverflowInTheSettingsGivesTheDamagedSentence) {
    ModelHarness h;
    // The number is well formed but too large for a double, so parsing fails on its range and not
    // on its syntax.
    h.writePreferences(R"({"roots":[],"spaces":[],"searches":[],"secret":1e999999})");
    auto& model = h.open();
    ASSERT_TRUE(model.errorMessage());
    EXPECT_TRUE(model.errorMessage()->startsWith(
        QStringLiteral("The settings file preferences.json is damaged: it is not valid JSON. It "
                       "was kept as preferences-damaged.json")));
    EXPECT_FALSE(model.errorMessage()->contains("1e999999"));
}

// Entries the folder chooser would refuse are left out when the settings are read.
TEST(AppModelStartUp, SettingsThatNameRefusedFoldersLeaveThemOut) {
    ModelHarness h;
    const std::string docs = h.home.createFolder("Docs");
    PosixFolderAccess access;
    Json json = Json::parse(grantJson(docs, access.makeBookmark(docs)));
    // Besides the root and system folders the list has one below a refused folder, an empty path
    // and a relative one. Each is marked available, so that flag does not get an entry accepted.
    for (const char* path : {"/", "/proc", "/etc", "/etc/ssh", "", "relative/folder"})
        json["roots"].push_back({{"path", path}, {"available", true}});
    h.writePreferences(json.dump());
    auto& model = h.open();
    ASSERT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(model.folders()->roots()[0].path, docs);
    // The shortened list is also saved, so the refused entries do not return at the next start.
    EXPECT_EQ(Json::parse(h.readPreferences())["roots"].size(), 1u);
}

// The journal serves only the activity history: one that cannot be read leaves the library open,
// plans without undo, and the activity page says why.
TEST(AppModelStartUp, AnActionJournalThatIsAFolderIsKeptAsideAndTheLibraryOpens) {
    ModelHarness h;
    const std::string docs = h.home.createFolder("Docs");
    h.writePreferences(grantJson(docs, PosixFolderAccess().makeBookmark(docs)));
    // A folder cannot be read as a journal file. Unlike a blocked data folder, this does not stop
    // the start: settings, index and action service all come up.
    h.home.createFolder("data/actions.json");
    auto& model = h.open();
    h.settle();
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(model.isLoaded());
    EXPECT_EQ(model.settings()->appearance(), "dark");
    EXPECT_NE(AppModelTestAccess::store(model), nullptr);
    EXPECT_TRUE(AppModelTestAccess::hasActionService(model));
    EXPECT_EQ(model.plans()->journalNotice().toStdString(),
              "Earlier activity could not be read, so it was kept as actions-damaged.json and a "
              "new history was started.");
    ASSERT_EQ(model.folders()->roots().size(), 1u);
    EXPECT_EQ(AppModelTestAccess::scopedPaths(model), std::vector<std::string>{docs});
    // It was moved aside as it stood, so the entry with the new name is still a folder.
    EXPECT_TRUE(std::filesystem::is_directory(h.dataDirectory + "/actions-damaged.json"));
}

TEST(AppModelStartUp, ConnectingFoldersAfterAFailedStartUpIsRefusedPlainly) {
    ModelHarness h;
    h.home.createFile("data", "a file where the data folder belongs");
    auto& model = h.open();
    const std::string docs = h.home.createFolder("Docs");

    model.folders()->presentFolderPicker(std::nullopt, false);
    // The refusal comes before the chooser is shown, so nobody picks a folder that could not be
    // connected.
    EXPECT_TRUE(h.picker->requests.empty());
    EXPECT_TRUE(model.statusMessage().contains("local library is not open"));
    EXPECT_FALSE(model.folders()->isIndexing());
    EXPECT_FALSE(model.folders()->connectionMessage());

    model.folders()->addHomeFolder();
    EXPECT_TRUE(h.picker->requests.empty());
    EXPECT_TRUE(model.folders()->roots().empty());
    EXPECT_EQ(h.home.read("data"), "a file where the data folder belongs");
    // The refusal went to the status message; the error that explains the failed start is still
    // there to read.
    EXPECT_TRUE(model.errorMessage()->startsWith("Could not open the local library: "));
}

// The one state every page reads to say why this Tamrel has no library: the sentence while it may
// not use its data folder (another Tamrel holds it), nothing once it may, whether it could from
// the start or took the folder later.
TEST(AppModelStartUp, TheDataFolderRefusalIsSaidUntilTheFolderIsTaken) {
    const std::string sentence = "Another Tamrel still holds the data folder and does not answer.";
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "free");
        ModelHarness h;
        AppModel::Options options;
        options.dataDirectory = h.dataDirectory;
        if (refused)
            options.refusal = sentence;
        // Built directly and not through open(), so that the refusal can be passed in the options;
        // it still uses the harness's platform and data directory.
        AppModel model(h.platform(), options);
        h.settle();
        AppFolders& folders = *model.folders();
        EXPECT_EQ(folders.dataFolderRefusal().toStdString(), refused ? sentence : "");
        EXPECT_EQ(folders.libraryUnavailable(), refused);

        // Connected after the start has settled, so only changes made by takeDataFolder() are
        // counted: one when a refusal is lifted, none when the folder was free all along.
        int told = 0;
        QObject::connect(&folders, &AppFolders::dataFolderRefusalChanged, [&] { ++told; });
        model.takeDataFolder();
        h.settle();
        EXPECT_TRUE(model.isLoaded());
        EXPECT_TRUE(folders.dataFolderRefusal().isEmpty());
        EXPECT_FALSE(folders.libraryUnavailable());
        EXPECT_EQ(told, refused ? 1 : 0);
    }
}

TEST(AppModelStartUp, OnlyTheRequiredKeysAreNeededAndUnknownMembersGo) {
    ModelHarness h;
    // Two keys that a first launch writes, homeAccessOffered and themeChoice, are absent here and
    // get their defaults. The exclusions are present but empty, and must stay empty and not be
    // replaced by the default text.
    h.writePreferences(
        R"({"roots":[],"spaces":[],"searches":[],"exclusions":"","appearance":"dark",)"
        R"("developerMode":false,"shortcutChoice":"disabled","legacy":[1,2]})");
    auto& model = h.open();
    EXPECT_TRUE(model.isLoaded());
    EXPECT_FALSE(model.homeAccessOffered());
    EXPECT_EQ(model.settings()->themeChoice(), "minimal");
    const Json saved = Json::parse(h.readPreferences());
    EXPECT_FALSE(saved.contains("legacy"));
    EXPECT_EQ(saved["themeChoice"], "minimal");
    EXPECT_EQ(saved["exclusions"], "");
}

TEST(AppModelStartUp, NormalisesTheRescanInterval) {
    // Negative intervals become 0, and so does NaN. NaN needs its own case because every ordering
    // comparison with it is false, so a plain test for less than zero would let it through.
    for (auto [given, stored] :
         std::vector<std::pair<double, double>>{{-5, 0}, {std::nan(""), 0}, {15, 15}}) {
        ModelHarness h;
        EXPECT_EQ(h.open(false, given).automaticRescanInterval(), stored) << given;
    }
}

TEST(AppModelStartUp, EqualSettingStillWritesAndEqualListsStillCount) {
    ModelHarness h;
    auto& model = h.open();
    const std::string path = h.dataDirectory + "/preferences.json";
    ::unlink(path.c_str());
    int appearanceSignals = 0;
    QObject::connect(model.settings(), &AppSettings::appearanceChanged,
                     [&] { ++appearanceSignals; });
    // Sets the value it already has. No signal is sent, but the file deleted above comes back,
    // which shows that the save does not depend on a change.
    model.settings()->setAppearance(model.settings()->appearance());
    EXPECT_EQ(appearanceSignals, 0);
    EXPECT_TRUE(h.home.exists("data/preferences.json"));
}

TEST(AppModelStartUp, AFolderChangeAfterTheModelIsGoneDoesNothing) {
    ModelHarness h;
    h.open(/*automaticallyScan=*/true);
    h.settle();
    // A copy, because the callback is to be called after the model is gone, like a folder report
    // that arrives late. The deliver() call below then runs whatever the callback may have queued.
    auto onChange = h.monitorLog->onChange;
    ASSERT_TRUE(onChange);
    h.model.reset();
    onChange();
    test::deliver(); // must not touch the released model
}

} // namespace
} // namespace tamrel
