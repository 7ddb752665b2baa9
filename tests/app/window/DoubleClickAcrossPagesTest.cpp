// A click that changes the page never lets the rest of its double-click act on the new page: the
// second click lands on whatever the new page put under the pointer (a tile of the library's
// grid), which would open a file the user never pointed at.
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

struct DoubleClickCase {
    const char* name;
    const char* target; // the Home item double-clicked
    const char* opens;  // the file that opens, or nothing
    AppSection endsOn;  // the section the first click leads to
};

void PrintTo(const DoubleClickCase& doubleClick, std::ostream* out) {
    *out << doubleClick.name;
}

// The main window over a home of thirty notes, the newest "dentist.txt".
struct HomeWindow {
    ModelHarness models;
    std::string folder = models.connect({"Home"}).front();
    AppModel& model = models.open();
    AppShell shell{model, AppShell::Hooks{}};
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    HomeWindow() {
        for (int i = 0; i < 30; ++i) {
            const std::string name = i == 29 ? "dentist.txt" : "note-" + std::to_string(i) + ".txt";
            std::ofstream(folder + "/" + name) << "notes";
            AppModelTestAccess::store(model)->upsert(record(folder, name, 1000 + i, "notes"));
        }
        model.refresh();
        models.settle();
        window = showMainWindow(harness, &model, &shell);
    }
    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
};

class DoubleClickAcrossPages : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(DoubleClickAcrossPages, TheSecondClickNeverActsOnTheNewPage) {
    const DoubleClickCase& doubleClick = GetParam();
    OpenedFiles opened;
    HomeWindow fixture;
    ASSERT_NE(fixture.window, nullptr);
    fixture.window->resize(1400, 900);
    auto* target = qobject_cast<QQuickItem*>(fixture.find(doubleClick.target));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        fixture.models.settle();
        target = qobject_cast<QQuickItem*>(fixture.find(doubleClick.target));
        return target && target->isVisible() && target->width() > 0;
    }));
    const QPoint point =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();

    QTest::mouseClick(fixture.window, Qt::LeftButton, {}, point);
    // The new page is in place under the pointer before the second click comes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        fixture.models.settle();
        auto* grid = qobject_cast<QQuickItem*>(fixture.find("library-grid"));
        return fixture.model.section() == doubleClick.endsOn && grid && grid->isVisible() &&
               grid->property("count").toInt() > 0;
    }));
    MainWindowFixture::settleEvents();
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval; // within the interval
    QTest::mouseClick(fixture.window, Qt::LeftButton, {}, point);
    MainWindowFixture::settleEvents();
    fixture.models.settle();

    const QStringList expected =
        *doubleClick.opens
            ? QStringList{QString::fromStdString(fixture.folder + "/" + doubleClick.opens)}
            : QStringList{};
    EXPECT_EQ(opened.paths, expected);
    EXPECT_EQ(fixture.model.section(), doubleClick.endsOn);
}

INSTANTIATE_TEST_SUITE_P(HomeItems, DoubleClickAcrossPages,
                         ::testing::Values(DoubleClickCase{"RecentFile", "home-recent-0",
                                                           "dentist.txt", AppSection::files},
                                           DoubleClickCase{"DocumentsCard", "home-category-3", "",
                                                           AppSection::files}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test

#include "DoubleClickAcrossPagesTest.moc"
