// Every list of files says the library is unavailable, instead of its "nothing here", while the
// index cannot be read (damaged, or not openable at all), and returns to its own state once the
// index is rebuilt.

#include "index/IntelligenceError.h"
#include "screens/connections/ConnectionsController.h"
#include "screens/downloads/DownloadsController.h"
#include "screens/duplicates/DuplicatesController.h"
#include "screens/evidence/EvidenceController.h"
#include "screens/home/HomeController.h"
#include "screens/library/AppModelLibrarySource.h"
#include "screens/library/LibraryController.h"
#include "screens/projects/ProjectsController.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "screens/timeline/TimelineController.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <QMetaProperty>
#include <QQmlEngine>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

namespace tamrel {
namespace {

using test::ModelHarness;

// A screen's controller that runs its background work on the harness's clock and executor.
template <class Controller> struct ServedController : Controller {
    using ScreenController::useServices;
};

template <class Controller> std::unique_ptr<QObject> servedOver(ModelHarness& h) {
    auto controller = std::make_unique<ServedController<Controller>>();
    controller->useServices({h.clock, h.executor});
    controller->setModel(h.model.get());
    return controller;
}

struct UnavailableListCase {
    const char* name;
    std::function<std::unique_ptr<QObject>(ModelHarness&)> make;
    // The property that says what the list shows, through child objects ("detail.state").
    const char* shows;
    // What it shows with nothing to list, and while the library cannot be read.
    const char* nothingHere;
    const char* unavailable;
    // What the library holds beyond its empty folder, before the index breaks.
    std::function<void(ModelHarness&)> prepare = [](ModelHarness&) {};
    // What the user does on the screen once it is made.
    std::function<void(QObject&, ModelHarness&)> use = [](QObject&, ModelHarness&) {};
};

std::ostream& operator<<(std::ostream& out, const UnavailableListCase& list) {
    return out << list.name;
}

// The value of `path` on `object` as a word: an enumerator's key, or the value as text.
QString shownBy(QObject& object, const QString& path) {
    QObject* holder = &object;
    const QStringList steps = path.split(QLatin1Char('.'));
    for (qsizetype step = 0; step + 1 < steps.size(); ++step)
        holder = holder->property(steps[step].toUtf8()).value<QObject*>();
    const QMetaObject* meta = holder->metaObject();
    const QMetaProperty property =
        meta->property(meta->indexOfProperty(steps.back().toUtf8().constData()));
    const QVariant value = property.read(holder);
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    return value.toString();
}

struct UnavailableLists : ::testing::TestWithParam<UnavailableListCase> {
    ModelHarness h;
    std::unique_ptr<QObject> list;

    UnavailableLists() { h.connect({"Docs"}); }

    void openAndPrepare() {
        h.open();
        h.settle();
        GetParam().prepare(h);
        h.settle();
    }
    void showList() {
        list = GetParam().make(h);
        GetParam().use(*list, h);
        h.settle();
    }
    QString shown() { return shownBy(*list, QString::fromLatin1(GetParam().shows)); }
    // Opens the library again over an index file that the test put in the old one's place.
    void reopenOver(const std::function<void(const std::string& index)>& replace) {
        h.model.reset();
        h.settle();
        replace(h.dataDirectory + "/index.sqlite");
        h.open();
        h.settle();
    }
    void rebuild() {
        h.model->folders()->rebuildIndex();
        h.settle();
    }
};

TEST_P(UnavailableLists, SayTheLibraryIsUnavailableBehindADamagedIndexUntilItIsRebuilt) {
    openAndPrepare();
    showList();
    ASSERT_EQ(shown(), GetParam().nothingHere);

    AppModelTestAccess::showIndexError(
        *h.model, IntelligenceError::damaged("database disk image is malformed"));
    EXPECT_EQ(shown(), GetParam().unavailable);

    rebuild();
    EXPECT_EQ(shown(), GetParam().nothingHere);
}

TEST_P(UnavailableLists, SayTheLibraryIsUnavailableWhenADamagedIndexStopsTheStart) {
    openAndPrepare();
    reopenOver([](const std::string& index) {
        std::filesystem::remove(index);
        std::ofstream(index) << std::string(4096, 'j');
    });
    ASSERT_TRUE(h.model->folders()->canRebuildIndex());
    showList();
    EXPECT_EQ(shown(), GetParam().unavailable);

    rebuild();
    ASSERT_TRUE(h.model->isLoaded());
    EXPECT_EQ(shown(), GetParam().nothingHere);
}

// Counts of the rows a list shows where its state alone does not tell whether it lists files.
std::vector<const char*> listedCounts(std::string_view list) {
    if (list == "HomeRecentlyAddedAndDownloadedFrom")
        return {"recentFiles.count", "sources.count"};
    return {};
}

// Damage found while the lists show files (here by a search) empties them all: none lists files
// read from the damaged index behind the alert, each says the library is unavailable, and each
// lists the files again once the index is rebuilt.
TEST_P(UnavailableLists, StopListingFilesWhenDamageIsFoundWhileTheyShowThem) {
    openAndPrepare();
    FileRecord download = test::record(h.home / "Docs", "plan.txt", 2000, "the invoice is due");
    download.sourceURL = "https://example.com/plan.txt";
    download.downloadedAt = 2000;
    h.store().upsert(download);
    h.store().upsert(test::record(h.home / "Docs", "notes.txt", 1900, "the invoice is due"));
    h.model->refresh();
    h.settle();
    ASSERT_EQ(h.model->files()->size(), 2u);
    showList();
    ASSERT_NE(shown(), GetParam().unavailable);

    AppModelTestAccess::showIndexError(
        *h.model, IntelligenceError::damaged("database disk image is malformed"));
    h.settle();
    EXPECT_EQ(shown(), GetParam().unavailable);
    for (const char* count : listedCounts(GetParam().name))
        EXPECT_EQ(shownBy(*list, QString::fromLatin1(count)), "0") << count;

    rebuild();
    EXPECT_EQ(h.model->files()->size(), 0u) << "the new index holds what the rescan finds";
    EXPECT_NE(shown(), GetParam().unavailable);
}

// An index that cannot be opened at all (a folder in its place) offers no rebuild; the lists say
// the library is unavailable all the same.
TEST_P(UnavailableLists, SayTheLibraryIsUnavailableWhenTheIndexCannotOpen) {
    openAndPrepare();
    reopenOver([](const std::string& index) {
        std::filesystem::remove(index);
        std::filesystem::create_directory(index);
    });
    ASSERT_FALSE(h.model->isLoaded());
    showList();
    EXPECT_EQ(shown(), GetParam().unavailable);
}

INSTANTIATE_TEST_SUITE_P(
    EveryListOfFiles, UnavailableLists,
    ::testing::Values(
        UnavailableListCase{"Library",
                            [](ModelHarness& h) -> std::unique_ptr<QObject> {
                                auto library = std::make_unique<LibraryController>();
                                library->attach(
                                    new AppModelLibrarySource(h.model.get(), library.get()),
                                    {h.clock, h.executor});
                                return library;
                            },
                            "contentState", "EmptyLibrary", "Unavailable"},
        UnavailableListCase{"HomeRecentlyAddedAndDownloadedFrom", servedOver<HomeController>,
                            "unavailable", "false", "true"},
        UnavailableListCase{"Downloads", servedOver<DownloadsController>, "state", "Empty",
                            "Unavailable"},
        UnavailableListCase{"Timeline", servedOver<TimelineController>, "state", "NoLibrary",
                            "Unavailable"},
        UnavailableListCase{"ProjectWithLinks", servedOver<ProjectsController>, "detail.state",
                            "Unavailable", "LibraryUnavailable",
                            [](ModelHarness& h) {
                                AppProjects& projects = *h.model->projects();
                                const std::string id = *projects.createSpace("Trip");
                                for (const ProjectSpace& space : projects.spaces())
                                    if (space.id == id)
                                        projects.addToSpace(
                                            test::record(h.home / "Docs", "plan.txt"), space);
                            }},
        UnavailableListCase{"Duplicates", servedOver<DuplicatesController>, "unavailable", "false",
                            "true"},
        UnavailableListCase{"Evidence", servedOver<EvidenceController>, "state", "NoEvidence",
                            "Unavailable", [](ModelHarness&) {},
                            [](QObject& evidence, ModelHarness&) {
                                auto& controller = static_cast<EvidenceController&>(evidence);
                                controller.setQuestion("when is the invoice due");
                                controller.findEvidence();
                            }},
        UnavailableListCase{"Connections", servedOver<ConnectionsController>, "unavailable",
                            "false", "true"},
        UnavailableListCase{"QuickSearch",
                            [](ModelHarness& h) -> std::unique_ptr<QObject> {
                                auto* engine = new QQmlEngine;
                                auto panel = std::make_unique<QuickSearchPanelController>(
                                    *engine, *h.model, h.clock,
                                    QuickSearchPanelController::Actions{});
                                engine->setParent(panel.get());
                                return panel;
                            },
                            "unavailable", "false", "true"}),
    [](const ::testing::TestParamInfo<UnavailableListCase>& listCase) {
        return std::string(listCase.param.name);
    });

} // namespace
} // namespace tamrel
