/*
 * Opens the app's main window at 1366 by 768 and measures, screen by screen, whether a list row
 * fits whole between the edges that could cut it. The desk fills the model first and opens the
 * window last; the test then walks a table of cases, switching section, waiting for the page,
 * running the case's own preparation and looking for a first row. That row is scrolled into place
 * through its outer scrollers before its edges are compared with the window and each clipping
 * ancestor. One desk serves the whole table, so a layout chosen in one case is still there in the
 * next.
 */
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "view_support/RuntimeOptions.h"
#include "window/SectionPages.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The main window of a laptop's screen, 1366 by 768, over one scanned folder with enough files,
// copies and downloads that every screen lists something.
struct ShortWindowDesk {
    ModelHarness h;
    // Built from `h.home`, so `h` has to stay declared above it: members are constructed in
    // declaration order and destroyed in reverse.
    TrashHome trashHome{h.home / "xdg"};
    std::string docs;
    std::unique_ptr<TamrelRuntime> runtime;
    // Borrowed from the runtime, and left null when the main window does not open; the test checks
    // it before going on.
    QQuickWindow* window = nullptr;

    ShortWindowDesk() {
        QGuiApplication::setWindowIcon(QIcon());
        h.home.createFolder("xdg");
        docs = h.connect({"Docs"}).front();
        // Three names with the same contents give the duplicates screen a group to list.
        for (const char* name : {"Report.txt", "Report copy.txt", "Report (2).txt"})
            h.home.createFile(std::string("Docs/") + name, "quarterly report, the same words");
        // The number inside the text makes each note's contents differ, so the notes do not count
        // as copies of one another.
        for (int i = 0; i < 30; ++i)
            h.home.createFile("Docs/Notes " + std::to_string(i) + ".md",
                              "meeting notes about the report number " + std::to_string(i));

        TamrelRuntime::Options options = runtimeOptions(h);
        runtime = std::make_unique<TamrelRuntime>(std::move(options));
        AppModel& model = runtime->model();
        model.folders()->rescan();
        h.settle();
        // One file to the Trash, for a receipt in the activity.
        model.setSelectedIDs({docs + "/Notes 0.md"});
        // The plan works on the current selection, so the selection has to be set before this
        // call.
        model.plans()->planAgent(QStringLiteral("trash selected"));
        h.settle();
        // A constructor cannot use the ASSERT macros, which return from the function, so the check
        // is followed by an `if` that keeps a missing plan from being dereferenced.
        EXPECT_TRUE(model.plans()->proposedPlan());
        if (model.plans()->proposedPlan())
            probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
        h.settle();
        model.setSelectedIDs({});
        h.settle();
        IndexStore& store = *AppModelTestAccess::store(model);
        FileRecord download = record(docs, "Statement.pdf", 2000);
        download.sourceURL = "https://mail.example.org/inbox";
        download.downloadedAt = 2000;
        store.upsert(download);
        for (int i = 0; i < 3; ++i)
            store.upsert(record(docs, "Plan " + std::to_string(i) + ".txt", 3000 + i,
                                "The budget for the launch is final."));
        // The records above went straight into the store rather than through a scan, so the model
        // is told to refresh before the window opens on them.
        model.refresh();
        h.settle();
        EXPECT_TRUE(model.projects()->createSpace(QStringLiteral("Work")).has_value());
        h.settle();
        if (runtime->openMainWindow())
            window = runtime->mainWindow();
        EXPECT_TRUE(waitForFirstPage(window));
    }
    // The runtime goes first, while the harness it was set up from is still alive, and settling
    // then drains what its shutdown left queued. The last two calls reset application-wide
    // settings that would otherwise carry over into later tests in the same process.
    ~ShortWindowDesk() {
        runtime.reset();
        h.settle();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QGuiApplication::setWindowIcon(QIcon());
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    // Null while the loader is absent or has no item yet, so callers poll it.
    QObject* page() const {
        QObject* loader = find("section-page");
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    // Several rounds, because handling one batch of events can queue another. Deferred deletions
    // are sent explicitly since `processEvents` does not deliver them, and items already replaced
    // could otherwise still be found.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            h.settle();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// The topmost visible item named `name` in the visual tree under `root`.
QQuickItem* topmostShown(QQuickItem* root, const QString& name) {
    QQuickItem* best = nullptr;
    for (QQuickItem* child : root->childItems()) {
        // A match is taken as it is and its own subtree is not searched; otherwise the search goes
        // deeper. Items of zero height are passed over, as they would count as uncut without
        // showing anything.
        QQuickItem* found = child->objectName() == name && child->isVisible() && child->height() > 0
                                ? child
                                : topmostShown(child, name);
        // Heights are compared in scene coordinates because candidates can have different parents.
        // With matches at 300, 120 and 120 the second is kept.
        if (found && (!best || found->mapToScene(QPointF()).y() < best->mapToScene(QPointF()).y()))
            best = found;
    }
    return best;
}

// The first row of `list`: its delegate at index 0 for a view, else the topmost `row` under it.
QQuickItem* firstRowOf(QQuickItem* list, const char* row) {
    if (!row) {
        QQuickItem* item = nullptr;
        // `item` stays null if the call fails or the view has not created that delegate, which the
        // caller treats as not ready yet.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, 0));
        return item && item->height() > 0 ? item : nullptr;
    }
    return topmostShown(list, QString::fromLatin1(row));
}

// Scrolls every scroller around `row` but `view` so that `row` starts at its top, or as near as
// its content allows.
void scrollPagesTo(QQuickItem* row, const QQuickItem* view) {
    // Goes from the innermost scroller outwards, so each one is measured after those inside it
    // have moved.
    for (QQuickItem* outer = row->parentItem(); outer; outer = outer->parentItem()) {
        if (outer == view || !outer->inherits("QQuickFlickable"))
            continue;
        QQuickItem* content = outer->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        const double top = row->mapToItem(content, QPointF()).y();
        const double end = outer->property("contentHeight").toDouble() - outer->height();
        // With content 2000 high in a scroller of 600, `end` is 1400: a row at 500 scrolls to 500,
        // one at 1700 only to 1400. Content shorter than the scroller makes `end` negative, and
        // the inner `max` keeps the clamp's bounds in order.
        outer->setProperty("contentY", std::clamp(top, 0.0, std::max(0.0, end)));
        QCoreApplication::processEvents();
    }
}

// Where `row` is cut off: by a clipping item around it or by the window.
std::vector<std::string> cutsOf(QQuickItem* row, QQuickWindow* window) {
    std::vector<std::string> cuts;
    const QRectF inScene = row->mapRectToScene(row->boundingRect());
    // Half a pixel of slack absorbs fractional layout positions. Only vertical edges are compared.
    if (inScene.top() < -0.5 || inScene.bottom() > window->height() + 0.5)
        cuts.push_back("the window, " + std::to_string(window->height()) + " high, shows " +
                       std::to_string(inScene.top()) + " to " + std::to_string(inScene.bottom()));
    for (QQuickItem* outer = row->parentItem(); outer; outer = outer->parentItem()) {
        if (!outer->clip())
            continue;
        const QRectF inOuter = row->mapRectToItem(outer, row->boundingRect());
        // In a clipping item 200 high, a row from 180 to 236 is reported, while one from 160 to
        // 200.4 passes.
        if (inOuter.top() < -0.5 || inOuter.bottom() > outer->height() + 0.5)
            cuts.push_back(
                outer->objectName().toStdString() + " (" + outer->metaObject()->className() +
                "), " + std::to_string(outer->height()) + " high, shows the row from " +
                std::to_string(inOuter.top()) + " to " + std::to_string(inOuter.bottom()));
    }
    return cuts;
}

struct ShortWindowCase {
    AppSection section;
    const char* page;
    const char* list;
    // The name of the list's rows when it is no view with `itemAtIndex`.
    const char* row;
    // Brings the page to where it lists its rows.
    std::function<void(ShortWindowDesk&)> prepare = {};
};

// Invokes `clicked` by name, so the button need not be within view. A failed ASSERT here leaves
// only this helper, and the calling case carries on.
void pressIn(ShortWindowDesk& desk, const char* name) {
    QObject* button = desk.find(name);
    ASSERT_NE(button, nullptr) << name;
    QMetaObject::invokeMethod(button, "clicked");
    desk.settle();
}

// In a main window of 1366 by 768, every screen with a list can show at least one whole row of
// it: the list keeps room for a row, or the page scrolls to it.
TEST(ShortWindowLists, EveryScreenShowsAWholeRowOfItsList) {
    ShortWindowDesk desk;
    ASSERT_NE(desk.window, nullptr);
    desk.window->resize(1366, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk.window));
    // The resize may take effect late, and the cut check reads the window's height.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.window->height() == 768; }));

    // Order matters: the library and downloads grids are checked before the cases that switch
    // those pages to another layout.
    const std::vector<ShortWindowCase> cases = {
        {AppSection::overview, "home-page", "home-recent", "home-recent-0"},
        {AppSection::files, "library-page", "library-grid", nullptr},
        {AppSection::files, "library-page", "library-table-rows", nullptr,
         [](ShortWindowDesk& d) { pressIn(d, "library-view-list"); }},
        {AppSection::search, "evidence-page", "brain-scroller", "brain-citation",
         [](ShortWindowDesk& d) {
             auto* question = qobject_cast<QQuickItem*>(d.find("brain-question"));
             ASSERT_NE(question, nullptr);
             // Key clicks go to the window, which hands them to the item with active focus. The
             // typed word occurs in the text of the "Plan" records.
             question->forceActiveFocus(Qt::TabFocusReason);
             for (const char* c = "budget"; *c; ++c)
                 QTest::keyClick(d.window, *c);
             pressIn(d, "brain-find");
         }},
        {AppSection::spaces, "projects-page", "project-list", nullptr},
        {AppSection::timeline, "timeline-page", "timeline-list", nullptr},
        {AppSection::graph, "connections-page", "connections-page", "connections-link"},
        {AppSection::files, "library-page", "library-folder-files", nullptr,
         [](ShortWindowDesk& d) { pressIn(d, "library-view-columns"); }},
        {AppSection::downloads, "downloads-page", "downloads-grid", nullptr},
        {AppSection::downloads, "downloads-page", "downloads-list", nullptr,
         [](ShortWindowDesk& d) { pressIn(d, "downloads-layout-list"); }},
        {AppSection::duplicates, "duplicates-page", "duplicates-scroller", "duplicate-group",
         [](ShortWindowDesk& d) { pressIn(d, "duplicates-find"); }},
        {AppSection::activity, "activity-page", "activity-page", "activity-receipt"},
        {AppSection::privacy, "privacy-page", "privacy-page", "privacy-folder-0"},
    };
    for (const ShortWindowCase& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.list);
        desk.runtime->model().setSection(c.section);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject* page = desk.page();
            return page && page->objectName() == QLatin1String(c.page);
        }));
        desk.settle();
        if (c.prepare)
            c.prepare(desk);
        QQuickItem* list = nullptr;
        QQuickItem* row = nullptr;
        // Both pointers are looked up afresh on each poll, since settling can replace delegates. A
        // failure is recorded without ending the test, so the remaining screens are still checked.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            desk.settle();
            list = qobject_cast<QQuickItem*>(desk.find(c.list));
            row = list && list->isVisible() ? firstRowOf(list, c.row) : nullptr;
            return row != nullptr;
        })) << "no row is listed";
        if (!row)
            continue;
        // A view is left at its own position, where its first row should already show; for named
        // rows every scroller around the row may move, the list included.
        scrollPagesTo(row, c.row ? nullptr : list);
        const auto cuts = cutsOf(row, desk.window);
        EXPECT_TRUE(cuts.empty()) << ::testing::PrintToString(cuts);
    }
}

} // namespace
} // namespace tamrel::test
