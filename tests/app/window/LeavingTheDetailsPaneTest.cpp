#include "scaffold/AppContext.h"
#include "screens/library/LibraryController.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <string_view>

namespace tamrel::test {
namespace {

// The real main window over a model whose library holds a few invoices, as a new user meets it.
struct SearchedWindow {
    ModelHarness models;
    std::vector<std::string> folders = models.connect({"Docs"});
    AppModel& model = models.open();
    AppShell shell{model, AppShell::Hooks{}};
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    SearchedWindow() {
        for (const char* name : {"invoice-march.txt", "invoice-april.txt", "notes.txt"}) {
            const FileRecord file = record(folders.front(), name, 1000, "invoice total");
            AppModelTestAccess::store(model)->upsert(file);
        }
        model.refresh();
        models.settle();
        window = showMainWindow(harness, &model, &shell);
    }

    QQuickItem* item(const char* name) const {
        return qobject_cast<QQuickItem*>(QmlHarness::find(window, QString::fromLatin1(name)));
    }
    bool shows(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Waits for `condition`, letting the model's background work run meanwhile.
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor([&] {
            models.settle();
            return condition();
        });
    }
    void clickAt(QQuickItem* target, QPointF point) {
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(point).toPoint());
    }
    void click(const char* name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name;
        clickAt(target, QPointF(target->width() / 2, target->height() / 2));
    }
    // Lets bindings, layouts, popups and deferred deletions settle.
    void settleEvents() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            models.settle();
        }
    }

    // Home, "invoice" typed into the header's field, the first result clicked: the details pane
    // is open beside the results.
    void openFirstResult() {
        QQuickItem* field = item("global-search");
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        for (const char key : std::string_view("invoice"))
            QTest::keyClick(window, key);
        ASSERT_EQ(model.query(), u"invoice");
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* grid = item("library-grid");
            return grid && grid->isVisible() && grid->property("count").toInt() >= 2;
        })) << "no results appeared";
        // The results refine while the search runs; click once they stand still.
        QObject* controller = QmlHarness::find(window, QStringLiteral("library-controller"));
        ASSERT_NE(controller, nullptr);
        int lastCount = -1;
        ASSERT_TRUE(waitFor([&] {
            const int count = item("library-grid")->property("count").toInt();
            const bool steady =
                count == lastCount &&
                controller->property("contentState").value<LibraryController::ContentState>() ==
                    LibraryController::Files;
            lastCount = count;
            return steady;
        }));
        // The first tile is made on a frame after the model fills: click it once it is there.
        // The files of a query typed before the last letter stand disabled until the last
        // letter's search replaces them (on a busy machine, a while after the count stops
        // changing, as they often list the same files): a click waits for the tile to take it.
        QQuickItem* grid = item("library-grid");
        QQuickItem* firstTile = nullptr;
        ASSERT_TRUE(waitFor([&] {
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, firstTile),
                                      Q_ARG(int, 0));
            return firstTile && firstTile->isVisible() && firstTile->isEnabled() &&
                   firstTile->width() > 0;
        })) << "the first tile was not laid out for the query typed";
        clickAt(firstTile, QPointF(firstTile->width() / 2, firstTile->height() / 2));
        ASSERT_TRUE(waitFor([&] { return shows("library-inspector"); }))
            << "the details pane did not open";
        // The pane is laid out, and its close button placed, on the frame after it shows.
        ASSERT_TRUE(waitFor([&] { return item("library-inspector")->height() > 0; }));
        settleEvents();
    }
};

struct LeaveCase {
    const char* name;
    const char* control; // the item clicked to leave
    std::optional<AppSection> section;
};

class LeavingTheDetailsPaneTest : public testing::TestWithParam<LeaveCase> {};

// Leaving the results while a file's details are open, by the sidebar, the header or the menu
// shortcut, drops the page and its pane cleanly and shows the next page whole.
TEST_P(LeavingTheDetailsPaneTest, LeavesTheResultsWithTheDetailsOpenAndShowsTheNextPage) {
    const LeaveCase& c = GetParam();
    SearchedWindow w;
    ASSERT_NE(w.window, nullptr);
    if (std::string_view(c.control).starts_with("sidebar-folder")) {
        // The first row under Locations names the connected folder.
        ASSERT_NE(w.item(c.control), nullptr);
        EXPECT_EQ(w.item(c.control)->property("text").toString(), u"Docs");
    }
    w.openFirstResult();
    QPointer<QQuickItem> inspector = w.item("library-inspector");

    w.click(c.control);
    w.settleEvents();
    // Layouts run on the next frame: draw a few.
    for (int frame = 0; frame < 3; ++frame) {
        w.window->update();
        QTest::qWait(0);
        w.settleEvents();
    }

    if (c.section) {
        EXPECT_EQ(w.model.section(), *c.section) << c.name;
    }
    EXPECT_FALSE(inspector && inspector->isVisible()) << c.name;
    QObject* loader = QmlHarness::find(w.window, QStringLiteral("section-page"));
    ASSERT_NE(loader, nullptr);
    auto* page = loader->property("item").value<QQuickItem*>();
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_GT(page->width(), 0) << c.name;
    EXPECT_GT(page->height(), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingTheDetailsPaneTest,
    testing::Values(LeaveCase{"Images", "sidebar-images", AppSection::files},
                    LeaveCase{"Recents", "sidebar-recents", AppSection::files},
                    LeaveCase{"Location", "sidebar-folder-17", AppSection::files},
                    LeaveCase{"HomeEntry", "navigation-overview", AppSection::overview},
                    LeaveCase{"CleanUp", "navigation-storage", AppSection::storage},
                    LeaveCase{"BackButton", "back-to-home", AppSection::overview},
                    LeaveCase{"ClearButton", "clear-search", AppSection::files},
                    LeaveCase{"CloseDetails", "close-inspector", AppSection::files}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
