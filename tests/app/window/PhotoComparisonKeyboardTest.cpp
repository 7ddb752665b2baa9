// A comparison of look-alike photos started from the keyboard in the main window: a screen reader
// hears the keyboard's place as it moves, once each time, from the button that started it to the
// one that stops it and then to what the comparison found, and from a photo sent to the Trash to
// the button that compares again; never a control the keyboard only passed through while the
// window looked for a place for it.

#include "model/AppPlans.h"
#include "screens/duplicates/DuplicatesController.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

struct ComparisonCase {
    const char* name;
    bool finds;
    // What a reader hears as the keyboard moves, from the press to the comparison's end.
    const char* heard;
};

void PrintTo(const ComparisonCase& comparison, std::ostream* out) {
    *out << comparison.name;
}

class PhotoComparisonByKeyboard : public testing::TestWithParam<ComparisonCase> {};

TEST_P(PhotoComparisonByKeyboard, IsHeardWhereTheKeyboardIsOnce) {
    const ComparisonCase& c = GetParam();
    AccessibilityRecorder accessibility;
    ModelHarness models;
    models.home.createFolder("xdg");
    TrashHome trashHome{models.home / "xdg"};
    models.connect({"Pictures"});
    for (const char* name : {"beach.txt", "beach again.txt"})
        models.home.createFile(std::string("Pictures/") + name, name);
    AppModel& model = models.open();
    model.folders()->rescan();
    models.settle();
    model.setSection(AppSection::duplicates);
    AppShell shell(model, AppShell::Hooks{});
    QmlHarness harness;
    QQuickWindow* window = showMainWindow(harness, &model, &shell);
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    auto* duplicates = qobject_cast<DuplicatesController*>(
        QmlHarness::find(window, QStringLiteral("duplicates-controller")));
    ASSERT_NE(duplicates, nullptr);
    SimilarPhotoReport answer;
    if (c.finds) {
        std::vector<FileRecord> files;
        for (const auto& record : *model.files())
            files.push_back(record.toFileRecord());
        answer.groups = {SimilarPhotoGroup{files}};
    }
    answer.analyzed = 2;
    duplicates->useScanning({models.clock, models.executor},
                            [&](const std::vector<FileRecord>&, const std::vector<std::string>&,
                                const SimilarPhotoProgressHandler&,
                                std::stop_token) { return answer; });
    QMetaObject::invokeMethod(
        QmlHarness::find(window, QStringLiteral("duplicate-comparison-similar")), "clicked");
    QQuickItem* find = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        find = qobject_cast<QQuickItem*>(
            QmlHarness::find(window, QStringLiteral("find-similar-photos")));
        return find && find->isVisible() && find->isEnabled();
    }));
    find->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(drawFrames(window));

    accessibility.events.clear();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->activeFocusItem() &&
               window->activeFocusItem()->objectName() == QStringLiteral("similar-photos-stop");
    }));
    ASSERT_TRUE(drawFrames(window));
    models.settle();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        MainWindowFixture::settleEvents();
        return !duplicates->isScanning() && window->activeFocusItem() &&
               window->activeFocusItem()->objectName() != QStringLiteral("similar-photos-stop");
    }));
    ASSERT_TRUE(drawFrames(window));
    MainWindowFixture::settleEvents();

    const QStringList moves =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.heard)).match(moves.join(u" | ")).hasMatch())
        << moves.join(u" | ").toStdString();
    if (!c.finds)
        return;

    // A look-alike sent to the Trash from where the keyboard is, confirmed as the review closes:
    // the changed library takes the groups away, and the keyboard goes to the button that
    // compares again, in one step.
    accessibility.events.clear();
    model.plans()->proposeTrash(std::vector<LibraryRecord>{*model.files()->begin()});
    models.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        models.settle();
        return duplicates->property("similarGroupCount").toInt() == 0 &&
               window->activeFocusItem() &&
               window->activeFocusItem()->objectName() == QStringLiteral("find-similar-photos");
    })) << (window->activeFocusItem() ? window->activeFocusItem()->objectName().toStdString()
                                      : "nothing");
    ASSERT_TRUE(drawFrames(window));
    // Back on its photo as the review closes, then on the button: never the list in between.
    const QString after = accessibility.told()
                              .filter(QRegularExpression(QStringLiteral("^focus (?!Review)")))
                              .join(u" | ");
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^focus [^|]*\\.txt, /[^|]* \\| focus Find similar photos$"))
                    .match(after)
                    .hasMatch())
        << after.toStdString();
}

const ComparisonCase kComparisons[] = {
    {"Found", true,
     "^focus Stop \\| focus beach again\\.txt, /[^|]*/Pictures/beach again\\.txt, [^|]*$"},
    {"FoundNothing", false, "^focus Stop \\| focus Find similar photos$"},
};

INSTANTIATE_TEST_SUITE_P(PhotoComparisons, PhotoComparisonByKeyboard,
                         testing::ValuesIn(kComparisons),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
