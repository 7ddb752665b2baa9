#include "scaffold/AppContext.h"
#include "screens/duplicates/DuplicatesController.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "view_support/AccessibleTree.h"
#include "view_support/Eventually.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QLocale>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

void duplicatesItemsNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name && root->isVisible())
        found.append(root);
    for (QQuickItem* child : root->childItems())
        duplicatesItemsNamed(child, name, found);
}

// The visible items under `root` named `name`, in the order the page draws them.
QList<QQuickItem*> duplicatesItemsNamed(QQuickItem* root, const char* name) {
    QList<QQuickItem*> found;
    duplicatesItemsNamed(root, QString::fromUtf8(name), found);
    return found;
}

QStringList duplicatesTexts(QQuickItem* root, const char* name) {
    QStringList texts;
    for (QQuickItem* item : duplicatesItemsNamed(root, name))
        texts.append(item->property("text").toString());
    return texts;
}

void clickItem(ScreenHost& host, QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(host.window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The duplicates page over three identical files and one other.
struct DuplicatesView {
    ModelHarness models;
    std::string docs;
    ScreenHost host;

    // Three identical files and one other; with `copies` false, four different files.
    explicit DuplicatesView(bool activate = false, bool copies = true) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        docs = models.connect({"Docs"}).front();
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            models.home.createFile(std::string("Docs/") + name,
                                   copies ? std::string("the same words") : name);
        models.home.createFile("Docs/other.txt", "other words");
        models.open();
        models.model->folders()->rescan();
        models.settle();
        host.attach(*models.model);
        EXPECT_TRUE(
            host.load(QStringLiteral("screens/duplicates/DuplicatesPage.qml"), {1000, 1400}));
        EXPECT_TRUE(host.show(activate));
    }
    ~DuplicatesView() { QLocale::setDefault(QLocale::system()); }

    DuplicatesController* controller() {
        return qobject_cast<DuplicatesController*>(host.find("duplicates-controller"));
    }
};

TEST(DuplicatesPageTest, ExactCopiesAreFoundAKeeperChosenAndTheExtraCopiesReviewed) {
    DuplicatesView view;
    EXPECT_TRUE(view.host.shows("duplicates-empty"));
    EXPECT_FALSE(view.host.shows("duplicates-checking"));
    view.host.click("duplicates-find");
    EXPECT_EQ(view.host.text("duplicates-find"), QStringLiteral("Checking…"));
    EXPECT_TRUE(view.host.shows("duplicates-checking"));
    view.models.settle();
    ASSERT_EVENTUALLY(!view.host.shows("duplicates-empty"));
    EXPECT_EQ(view.host.text("duplicates-find"), QStringLiteral("Find copies"));
    // The group's rows come with the list's next layout.
    ASSERT_EVENTUALLY_EQ(view.host.text("duplicate-group-title"),
                         QStringLiteral("3 identical files"));
    EXPECT_EQ(duplicatesTexts(view.host.page, "duplicate-file-role"),
              (QStringList{"Keep", "Extra copy", "Extra copy"}));

    const auto keeps = duplicatesItemsNamed(view.host.page, "duplicate-keep");
    ASSERT_EQ(keeps.size(), 3);
    EXPECT_EQ(keeps[1]->property("text").toString(),
              QString::fromStdString("Keep " + view.docs + "/b.txt"));
    clickItem(view.host, keeps[1]);
    ASSERT_EVENTUALLY_EQ(duplicatesTexts(view.host.page, "duplicate-file-role"),
                         (QStringList{"Extra copy", "Keep", "Extra copy"}));
    EXPECT_EQ(view.host.text("duplicate-review"), QStringLiteral("Review 2 copies…"));

    view.host.click("duplicate-review");
    view.models.settle();
    const auto& plan = view.models.model->plans()->proposedPlan();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->items.size(), 2u);
    EXPECT_EQ(plan->items[0].sourcePath, view.docs + "/a.txt");
    EXPECT_EQ(plan->items[1].sourcePath, view.docs + "/c.txt");
}

// The page's main task without a mouse: Find copies, choose the last copy as the keeper and
// review the others, each reached with Tab and pressed with Space or Return.
TEST(DuplicatesPageTest, AKeeperIsChosenAndTheCopiesReviewedByKeyboardAlone) {
    DuplicatesView view(true);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("duplicates-find")));
    view.host.key(Qt::Key_Return);
    view.models.settle();
    ASSERT_EVENTUALLY(!view.host.shows("duplicates-empty"));

    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "duplicate-keep").size(), 3);
    const auto keeps = duplicatesItemsNamed(view.host.page, "duplicate-keep");
    ASSERT_TRUE(view.host.tabTo(keeps[2]));
    view.host.key(Qt::Key_Space);
    ASSERT_EVENTUALLY_EQ(duplicatesTexts(view.host.page, "duplicate-file-role"),
                         (QStringList{"Extra copy", "Extra copy", "Keep"}));

    ASSERT_TRUE(view.host.tabTo(QStringLiteral("duplicate-review")));
    view.host.key(Qt::Key_Return);
    view.models.settle();
    const auto& plan = view.models.model->plans()->proposedPlan();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->items.size(), 2u);
    EXPECT_EQ(plan->items[0].sourcePath, view.docs + "/a.txt");
    EXPECT_EQ(plan->items[1].sourcePath, view.docs + "/b.txt");
}

// A search started from the keyboard hands it on: while it runs, to the button that replaced the
// pressed one; once it ends, to the first result, or back to its button when it found nothing.
TEST(DuplicatesPageTest, TheKeyboardMovesToTheResultsOfASearchItStarted) {
    struct Case {
        const char* name;
        bool similar;
        bool found;
        const char* focusedAfter;
    };
    for (const Case& c : {Case{"copies", false, true, "duplicate-keep"},
                          Case{"photos", true, true, "similar-photo"},
                          Case{"no photos", true, false, "find-similar-photos"}}) {
        SCOPED_TRACE(c.name);
        DuplicatesView view(true);
        SimilarPhotoReport answer;
        if (c.found) {
            std::vector<FileRecord> files;
            for (const auto& record : *view.models.model->files())
                files.push_back(record.toFileRecord());
            answer.groups = {SimilarPhotoGroup{{files[0], files[1]}}};
        }
        answer.analyzed = 6;
        view.controller()->useScanning(
            {view.models.clock, view.models.executor},
            [&](const std::vector<FileRecord>&, const std::vector<std::string>&,
                const SimilarPhotoProgressHandler&, std::stop_token) { return answer; });
        QSignalSpy alerts(view.host.accessibility(), &KitAccessibility::alerted);
        if (c.similar) {
            view.host.click("duplicate-comparison-similar");
            ASSERT_EVENTUALLY(view.host.shows("find-similar-photos"));
            ASSERT_TRUE(view.host.tabTo(QStringLiteral("find-similar-photos")));
            view.host.key(Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view.host.focusName() == QStringLiteral("similar-photos-stop"); }));
            ASSERT_TRUE(view.models.executor->runFirst());
            deliver();
        } else {
            ASSERT_TRUE(view.host.tabTo(QStringLiteral("duplicates-find")));
            view.host.key(Qt::Key_Return);
            view.models.settle();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view.host.focusName() == QString::fromUtf8(c.focusedAfter);
        })) << view.host.focusName().toStdString();
        if (c.similar) {
            EXPECT_EQ(ScreenHost::spokenAlerts(alerts),
                      QStringList{QStringLiteral("Compared 6 photos.")});
        }
    }
}

// Exact copies searched for from the keyboard: while the search runs the keyboard rests on
// something a screen reader can name, and as it ends the reader hears how many groups it found,
// as it hears how a photo comparison ended.
TEST(DuplicatesPageTest, AKeyboardSearchForCopiesIsNamedAndItsOutcomeAnnounced) {
    AccessibilityRecorder accessibility;
    DuplicatesView view(true);
    QSignalSpy alerts(view.host.accessibility(), &KitAccessibility::alerted);
    ASSERT_TRUE(view.host.tabTo(QStringLiteral("duplicates-find")));
    accessibility.events.clear();
    view.host.key(Qt::Key_Return);
    QQuickItem* resting = view.host.window->activeFocusItem();
    ASSERT_NE(resting, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(resting);
    EXPECT_TRUE(element && !element->text(QAccessible::Name).trimmed().isEmpty())
        << "the keyboard rests on an unnamed " << resting->metaObject()->className();
    EXPECT_TRUE(alerts.isEmpty()) << "an outcome before the search ended";

    view.models.settle();
    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "duplicate-keep").size(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); })) << "the outcome went unsaid";
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts), QStringList{QStringLiteral("1 of 1 groups")});
    // Heard once: the count came into view just before it was told.
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.timesShown(view.host.item("duplicates-load-more-count")), 1);
    // The keyboard moved once, from the button to the first group: neither the list nor the
    // button again took it on the way.
    const QStringList moves =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    EXPECT_EQ(moves.join(u" | ").toStdString(), "focus Keep " + view.docs + "/a.txt");
}

// The empty state is heard as what a search found, and only then: not as the page opens or the
// comparison changes, nor after a review took the last copies away, where the reader hears what
// the review moved, once.
TEST(DuplicatesPageTest, TheEmptyStateIsHeardOnlyAsASearchsOutcome) {
    AccessibilityRecorder accessibility;
    DuplicatesView nothingAlike(true, false);
    ASSERT_TRUE(drawFrames(nothingAlike.host.window.get()));
    nothingAlike.host.click("duplicate-comparison-similar");
    nothingAlike.host.click("duplicate-comparison-exact");
    ASSERT_TRUE(drawFrames(nothingAlike.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "");
    nothingAlike.host.click("duplicates-find");
    nothingAlike.models.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !accessibility.heardAlerts().isEmpty(); }));
    ASSERT_TRUE(drawFrames(nothingAlike.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "One copy might be enough");

    accessibility.events.clear();
    DuplicatesView view(true);
    AppModel& model = *view.models.model;
    view.host.click("duplicates-find");
    view.models.settle();
    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "duplicate-keep").size(), 3);
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    view.host.click("duplicate-review");
    view.models.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    accessibility.events.clear();
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    view.models.settle();
    ASSERT_FALSE(std::filesystem::exists(view.docs + "/b.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("duplicates-action-outcome"); }));
    EXPECT_EQ(view.host.text("duplicates-action-outcome"),
              QStringLiteral("Moved 2 files to the Trash"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        return view.host.shows("duplicates-empty");
    }));
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "Moved 2 files to the Trash");

    // A new search takes the line away.
    view.host.click("duplicates-find");
    view.models.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.host.shows("duplicates-action-outcome"); }));
}

// A copy sent to the Trash from its own menu is the page's outcome too, as one sent from the
// group's review.
TEST(DuplicatesPageTest, ACopyTrashedFromItsMenuIsShown) {
    DuplicatesView view(true);
    AppModel& model = *view.models.model;
    view.host.click("duplicates-find");
    view.models.settle();
    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "compact-file-row").size(), 3);
    QQuickItem* row = duplicatesItemsNamed(view.host.page, "compact-file-row")[2];
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(view.host.window.get(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
    QObject* trash = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (trash = view.host.find("file-menu-reviewTrash")); }));
    QMetaObject::invokeMethod(trash, "triggered");
    view.models.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    view.models.settle();
    ASSERT_FALSE(std::filesystem::exists(view.docs + "/c.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.host.shows("duplicates-action-outcome"); }));
    EXPECT_EQ(view.host.text("duplicates-action-outcome"),
              QStringLiteral("Moved 1 file to the Trash"));
}

TEST(DuplicatesPageTest, SimilarPhotosShowProgressStopResultsAndKeepOneUnticked) {
    DuplicatesView view;
    std::vector<std::stop_token> stops;
    SimilarPhotoReport answer;
    std::vector<FileRecord> files;
    for (const auto& record : *view.models.model->files())
        files.push_back(record.toFileRecord());
    answer.groups = {SimilarPhotoGroup{{files[0], files[1]}}};
    answer.analyzed = 1200;
    answer.skipped = 3;
    DuplicatesController* controller = view.controller();
    ASSERT_NE(controller, nullptr);
    controller->useScanning({view.models.clock, view.models.executor},
                            [&](const std::vector<FileRecord>&, const std::vector<std::string>&,
                                const SimilarPhotoProgressHandler& progress, std::stop_token stop) {
                                stops.push_back(stop);
                                progress({5, 1200, kReadingPhotosPhase});
                                return answer;
                            });

    view.host.click("duplicate-comparison-similar");
    ASSERT_EVENTUALLY(view.host.shows("similar-photos-welcome"));
    EXPECT_FALSE(view.host.shows("duplicates-exact"));

    // A comparison runs: "Stop" ends it at once.
    view.host.click("find-similar-photos");
    ASSERT_EVENTUALLY(view.host.shows("similar-photos-stop"));
    EXPECT_FALSE(view.host.shows("similar-photos-welcome"));
    EXPECT_FALSE(view.host.item("similar-photos-folder")->isEnabled());
    view.host.click("similar-photos-stop");
    ASSERT_EVENTUALLY(view.host.shows("similar-photos-status"));
    EXPECT_EQ(view.host.text("similar-photos-status"),
              QStringLiteral("Comparison stopped. Your files are unchanged."));
    view.models.settle();
    EXPECT_TRUE(view.host.shows("similar-photos-welcome"));

    // Another runs to its end.
    view.host.click("find-similar-photos");
    ASSERT_TRUE(view.models.executor->runFirst());
    deliver();
    ASSERT_EVENTUALLY_EQ(view.host.text("similar-photos-status"),
                         QStringLiteral("Compared 1,200 photos."));
    EXPECT_TRUE(view.host.shows("similar-photos-skipped"));
    EXPECT_FALSE(view.host.shows("similar-photos-limited"));
    // The groups are rows of a list that builds what is in view on its next layout.
    ASSERT_EVENTUALLY_EQ(view.host.text("similar-group-title"),
                         QStringLiteral("2 photos to compare"));
    EXPECT_TRUE(view.host.shows("similar-groups-load-more-count"));
    EXPECT_FALSE(view.host.shows("similar-groups-load-more"));

    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "similar-photo-tick").size(), 2);
    const auto ticks = duplicatesItemsNamed(view.host.page, "similar-photo-tick");
    EXPECT_FALSE(view.host.item("similar-review")->isEnabled());
    clickItem(view.host, ticks[0]);
    ASSERT_EVENTUALLY(!ticks[1]->isEnabled());
    EXPECT_TRUE(view.host.item("similar-review")->isEnabled());
    EXPECT_TRUE(ticks[0]->property("text").toString().startsWith(QStringLiteral("Deselect ")));
    view.host.click("similar-review");
    view.models.settle();
    ASSERT_TRUE(view.models.model->plans()->proposedPlan());
    EXPECT_EQ(view.models.model->plans()->proposedPlan()->items.size(), 1u);
}

// A reader hears how a comparison ended once, as it ends, in the words the line shows then (not
// the progress the line held as it came into view); a photo sent to the Trash from its group tells
// what the Trash did, and the comparison's line, which stays or says the library changed, is no
// news.
TEST(DuplicatesPageTest, AComparisonsOutcomeIsNotToldAgainAfterATrash) {
    AccessibilityRecorder accessibility;
    DuplicatesView view(true);
    AppModel& model = *view.models.model;
    std::vector<FileRecord> files;
    for (const auto& record : *model.files())
        files.push_back(record.toFileRecord());
    SimilarPhotoReport answer;
    answer.groups = {SimilarPhotoGroup{{files[0], files[1], files[2]}}};
    answer.analyzed = 3;
    view.controller()->useScanning(
        {view.models.clock, view.models.executor},
        [&](const std::vector<FileRecord>&, const std::vector<std::string>&,
            const SimilarPhotoProgressHandler&, std::stop_token) { return answer; });
    view.host.click("duplicate-comparison-similar");
    ASSERT_EVENTUALLY(view.host.shows("find-similar-photos"));
    view.host.click("find-similar-photos");
    ASSERT_TRUE(view.models.executor->runFirst());
    deliver();
    ASSERT_EVENTUALLY_EQ(duplicatesItemsNamed(view.host.page, "similar-photo-tick").size(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accessibility.heardAlerts().isEmpty(); }));
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "Compared 3 photos.");

    clickItem(view.host, duplicatesItemsNamed(view.host.page, "similar-photo-tick")[2]);
    ASSERT_EVENTUALLY(view.host.item("similar-review")->isEnabled());
    view.host.click("similar-review");
    view.models.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    accessibility.events.clear();
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    view.models.settle();
    ASSERT_FALSE(std::filesystem::exists(files[2].path));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        view.models.settle();
        return !accessibility.heardAlerts().isEmpty();
    }));
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    view.models.settle();
    ASSERT_TRUE(drawFrames(view.host.window.get()));
    EXPECT_EQ(accessibility.heardAlerts().join(u" | ").toStdString(), "Moved 1 file to the Trash");
}

} // namespace
} // namespace tamrel::test
