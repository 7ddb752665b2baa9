// Damaged files read at start: the action journal and the settings never keep the library
// closed; each damaged file is kept aside under a name of its own and a new one starts.

#include "actions/ActionReceipt.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "model/AppPlans.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// A valid journal of a few receipts, long enough to be cut short.
std::string validJournal() {
    std::vector<ActionReceipt> receipts;
    for (int index = 0; index < 3; ++index)
        receipts.push_back({.id = "5E2C6B7E-0000-4000-8000-00000000000" + std::to_string(index),
                            .title = "Move 1 file to Trash",
                            .date = 1000.0 + index});
    return Json(receipts).dump();
}

enum class Damage { truncated, garbage, wrongTypes, empty };

struct DamagedCase {
    const char* name;
    Damage damage;
};

const DamagedCase kDamagedCases[] = {{"truncated", Damage::truncated},
                                     {"garbage", Damage::garbage},
                                     {"wrongTypes", Damage::wrongTypes},
                                     {"empty", Damage::empty}};

// `valid` spoiled as `damage` says; `wrongTypes` is well-formed JSON of the wrong shape.
std::string spoil(const std::string& valid, Damage damage, const std::string& wrongTypes) {
    switch (damage) {
    case Damage::truncated:
        EXPECT_GT(valid.size(), 200u);
        return valid.substr(0, 200);
    case Damage::garbage: {
        // A zero byte inside: the length comes from the array, not from the first zero.
        static const char garbage[] = "\x7f\x45LF\0\xff{[ not a journal";
        return std::string(garbage, sizeof garbage - 1);
    }
    case Damage::wrongTypes:
        return wrongTypes;
    case Damage::empty:
        return {};
    }
    return {};
}

std::vector<std::string> libraryPaths(const AppModel& model) {
    std::vector<std::string> paths;
    for (const auto& record : *model.files())
        paths.push_back(record.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A library indexed in an earlier run: Docs with old.txt; new.txt appears while Tamrel is closed.
struct EarlierLibrary {
    ModelHarness h;
    std::string docs;
    std::string oldFile;
    std::string newFile;

    EarlierLibrary() {
        docs = h.connect({"Docs"})[0];
        oldFile = h.home.createFile("Docs/old.txt", "kept from before");
        h.open(/*automaticallyScan=*/true);
        h.settle();
        EXPECT_EQ(libraryPaths(*h.model), std::vector<std::string>{oldFile});
        h.model.reset();
        h.settle();
        newFile = h.home.createFile("Docs/new.txt", "written while closed");
    }

    // Reopens; the library is read again and the folders indexed.
    AppModel& reopen() {
        auto& model = h.open(/*automaticallyScan=*/true);
        h.settle();
        return model;
    }
};

TEST(AppModelDamagedFiles, ADamagedActionJournalIsKeptAsideAndTheLibraryOpens) {
    for (const DamagedCase& damaged : kDamagedCases) {
        for (const bool earlierCopy : {false, true}) {
            SCOPED_TRACE(std::string(damaged.name) +
                         (earlierCopy ? " beside an earlier copy" : ""));
            EarlierLibrary library;
            ModelHarness& h = library.h;
            const std::string bytes =
                spoil(validJournal(), damaged.damage, R"([{"id":7,"title":[],"entries":{}}])");
            h.home.createFile("data/actions.json", bytes);
            if (earlierCopy)
                h.home.createFile("data/actions-damaged.json", "an earlier one");
            const std::string keptAs =
                earlierCopy ? "actions-damaged-2.json" : "actions-damaged.json";

            auto& model = library.reopen();
            EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
            EXPECT_TRUE(model.isLoaded());
            EXPECT_TRUE(AppModelTestAccess::hasActionService(model));
            EXPECT_EQ(libraryPaths(model),
                      (std::vector<std::string>{library.newFile, library.oldFile}));
            EXPECT_EQ(model.plans()->journalNotice().toStdString(),
                      "Earlier activity could not be read, so it was kept as " + keptAs +
                          " and a new history was started.");
            EXPECT_EQ(h.home.read("data/" + keptAs), bytes);
            if (earlierCopy) {
                EXPECT_EQ(h.home.read("data/actions-damaged.json"), "an earlier one");
            }
            EXPECT_TRUE(model.plans()->actions().empty());
        }
    }
}

// Something other than a journal where the journal belongs.
enum class Intruder { folder, pipe, link, oversized };

struct IntruderCase {
    const char* name;
    Intruder intruder;
};

const IntruderCase kIntruderCases[] = {{"folder", Intruder::folder},
                                       {"pipe", Intruder::pipe},
                                       {"link to a valid journal", Intruder::link},
                                       {"file over 64 MiB", Intruder::oversized}};

// Puts `intruder` at `path`; a link points at `target`.
void plantIntruder(const std::string& path, Intruder intruder, const std::string& target) {
    switch (intruder) {
    case Intruder::folder:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        break;
    case Intruder::pipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Intruder::link:
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        break;
    case Intruder::oversized:
        ASSERT_EQ(::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
        ASSERT_EQ(::truncate(path.c_str(), (64 << 20) + 1), 0);
        break;
    }
}

// The file type at `path`, without following a link.
mode_t fileTypeAt(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & S_IFMT;
}

// A folder, pipe, link or oversized file in the journal's place is moved aside as it is (a link
// itself, never what it points at), a new history starts and the actions that need it work.
TEST(AppModelDamagedFiles, AnActionJournalThatIsNoJournalFileIsKeptAsideAndActionsWork) {
    for (const IntruderCase& intruder : kIntruderCases) {
        SCOPED_TRACE(intruder.name);
        EarlierLibrary library;
        ModelHarness& h = library.h;
        const std::string target = h.home.createFile("elsewhere.json", validJournal());
        const std::string journal = h.home / "data/actions.json";
        plantIntruder(journal, intruder.intruder, target);
        const mode_t planted = fileTypeAt(journal);

        auto& model = library.reopen();
        EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
        EXPECT_TRUE(AppModelTestAccess::hasActionService(model));
        EXPECT_EQ(model.plans()->journalNotice().toStdString(),
                  "Earlier activity could not be read, so it was kept as actions-damaged.json and "
                  "a new history was started.");
        EXPECT_EQ(fileTypeAt(h.home / "data/actions-damaged.json"), planted);
        EXPECT_EQ(h.home.read("elsewhere.json"), validJournal());

        std::vector<LibraryRecord> files(model.files()->begin(), model.files()->end());
        model.plans()->proposeTrash(files);
        h.settle();
        ASSERT_TRUE(model.plans()->proposedPlan());
        EXPECT_EQ(model.plans()->proposedPlan()->title, "Move 2 files to Trash");
    }
}

// A journal that cannot be opened at all: an action that needs it says so in one sentence and
// plans no change.
TEST(AppModelDamagedFiles, AnActionWithoutAJournalSaysSoAndChangesNothing) {
    EarlierLibrary library;
    ModelHarness& h = library.h;
    auto& model = library.reopen();
    AppModelTestAccess::dropActionService(model);
    model.plans()->proposeTrash(
        std::vector<LibraryRecord>(model.files()->begin(), model.files()->end()));
    h.settle();
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(model.errorMessage()->toStdString(),
              "Tamrel changes no file while its activity history cannot be opened; make sure "
              "Tamrel can write to its data folder, then open it again.");
    EXPECT_FALSE(model.plans()->proposedPlan());
    EXPECT_EQ(h.home.read("Docs/old.txt"), "kept from before");
}

TEST(AppModelDamagedFiles, DamagedSettingsAreShownKeptAsideAndTheIndexedFoldersComeBack) {
    for (const DamagedCase& damaged : kDamagedCases) {
        SCOPED_TRACE(damaged.name);
        EarlierLibrary library;
        ModelHarness& h = library.h;
        Json wrong = Json::parse(h.readPreferences());
        wrong["roots"] = "Docs";
        const std::string bytes = spoil(h.readPreferences(), damaged.damage, wrong.dump());
        h.writePreferences(bytes);

        auto& model = library.reopen();
        ASSERT_TRUE(model.errorMessage());
        const std::string alert = model.errorMessage()->toStdString();
        EXPECT_EQ(alert.rfind("The settings file preferences.json is damaged: ", 0), 0u) << alert;
        EXPECT_NE(alert.find(" It was kept as preferences-damaged.json and Tamrel started with "
                             "its default settings"),
                  std::string::npos)
            << alert;
        EXPECT_TRUE(model.isLoaded());
        EXPECT_EQ(h.home.read("data/preferences-damaged.json"), bytes);
        ASSERT_EQ(model.folders()->roots().size(), 1u);
        EXPECT_EQ(model.folders()->roots()[0].path, library.docs);
        EXPECT_TRUE(model.folders()->roots()[0].available);
        EXPECT_EQ(libraryPaths(model),
                  (std::vector<std::string>{library.newFile, library.oldFile}));
        // New settings are saved beside the kept copy.
        const Json saved = Json::parse(h.readPreferences());
        EXPECT_EQ(saved["roots"][0]["path"], library.docs);
        model.settings()->setAppearance("dark");
        EXPECT_EQ(Json::parse(h.readPreferences())["appearance"], "dark");
    }
}

} // namespace
} // namespace tamrel
