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
#include <gtest/gtest.h>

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
