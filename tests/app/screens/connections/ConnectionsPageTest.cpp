/*
 * Loads the connections page's QML into a window over a harness library and checks it as a user
 * meets it: by the keys pressed, the items shown, their text and where keyboard focus lands. A
 * view struct fills one folder with numbered files, gives the page the harness's clock and
 * executor, and settles once before a test begins. After that, page work moves only as a test
 * settles the harness or advances its clock, so a change is asserted after a settle. Popup
 * transitions are the exception and are waited for in real time.
 */
#include "index/IndexStore.h"
#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ScreenHost.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A page over one folder holding `count` files. Members are destroyed in reverse order, so the
// host and its window go before the models the page reads.
struct ConnectionsView {
    ModelHarness models;
    ScreenHost host;

    explicit ConnectionsView(int count) {
        const std::string docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        // Names start at 100 so that they keep three digits and sort as text in number order,
        // while the falling value makes f100.txt the newest. It is therefore the library's first
        // file, which the page takes as its focus when nothing is selected.
        for (int i = 0; i < count; ++i)
            models.store().upsert(record(docs, "f" + std::to_string(100 + i) + ".txt", 5000 - i));
        models.model->refresh();
        models.settle();
        host.attach(*models.model);
        // Attached before the page loads, so that what the QML creates finds the harness's clock
        // and executor and not a real timer or thread.
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
        // EXPECT, since gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_NE(host.load(QStringLiteral("screens/connections/ConnectionsPage.qml"),
                            QSizeF(1000, 900), true),
                  nullptr);
        host.show(true);
        models.settle();
    }

    // The count includes the leading "Choose a file" entry, so it is one more than the files
    // offered.
    int pickerEntries() const {
        return host.item("connections-focus-picker")->property("count").toInt();
    }
};

TEST(ConnectionsPage, FindsAFocusByTypingAfterAPause) {
    ConnectionsView view(130);
    ASSERT_TRUE(view.host.shows("connections-file-search"));
    EXPECT_TRUE(view.host.shows("connections-focus-card"));
    EXPECT_EQ(view.host.text("connections-focus-name"), QStringLiteral("f100.txt"));
    // The other 129 files all share the focus's folder, yet 12 links show: the list of links is
    // capped.
    EXPECT_EQ(view.host.item("connections-links-pill")->property("title").toString(),
              QStringLiteral("12 visible links"));
    // "Choose a file" and the first 100 of the 130 files.
    EXPECT_EQ(view.pickerEntries(), 101);
    EXPECT_TRUE(view.host.shows("connections-limit-note"));
    EXPECT_EQ(view.host.text("connections-limit-note"),
              QStringLiteral("Showing the first 100 of 130 matches. Search a name or full path to "
                             "find another file."));
    EXPECT_EQ(view.host.text("connections-link-reason"),
              QStringLiteral("Same parent folder \u00B7 filesystem"));

    // Key clicks go to the window, which hands them to the item with active focus, so the field
    // needs it first.
    view.host.item("connections-file-search")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.host.window.get(), 'F');
    QTest::keyClick(view.host.window.get(), '2');
    QTest::keyClick(view.host.window.get(), '2');
    view.models.settle();
    EXPECT_EQ(view.pickerEntries(), 101); // not before the pause
    view.models.clock->advance(0.2);
    view.models.settle();
    // "Choose a file", the focus (not matching) and f220…f229.
    EXPECT_EQ(view.pickerEntries(), 12);
    EXPECT_FALSE(view.host.shows("connections-limit-note"));
}

// A linked file is reached with Tab and selected with Space, like a file of the library.
TEST(ConnectionsPage, ALinkedFileIsSelectedByKeyboard) {
    ConnectionsView view(3);
    QQuickItem* row = view.host.item("connections-link-row");
    ASSERT_NE(row, nullptr);
    QQuickItem* search = view.host.item("connections-file-search");
    search->forceActiveFocus(Qt::TabFocusReason);
    // The bound turns an unreachable row into a failed assertion instead of an endless loop.
    for (int tab = 0; tab < 20 && !row->hasActiveFocus(); ++tab)
        QTest::keyClick(view.host.window.get(), Qt::Key_Tab);
    ASSERT_TRUE(row->hasActiveFocus()) << "Tab never reaches the linked files";
    const QString path = row->property("path").toString();
    QTest::keyClick(view.host.window.get(), Qt::Key_Space);
    view.models.settle();
    ASSERT_TRUE(view.models.model->selectedFile().has_value());
    EXPECT_EQ(QString::fromStdString(view.models.model->selectedFile()->path), path);
}

// The linked files are one stop of Tab: the arrows, Home and End move between them, and Tab goes
// on past the list.
TEST(ConnectionsPage, TheArrowsMoveBetweenTheLinkedFiles) {
    ConnectionsView view(4);
    QQuickWindow* window = view.host.window.get();
    QList<QQuickItem*> rows;
    // A std::function, because the lambda calls itself to walk the whole item tree. Three rows
    // remain: four files less the focus.
    const std::function<void(QQuickItem*)> gather = [&](QQuickItem* item) {
        if (item->objectName() == u"connections-link-row" && item->isVisible())
            rows << item;
        for (QQuickItem* child : item->childItems())
            gather(child);
    };
    gather(view.host.window->contentItem());
    ASSERT_EQ(rows.size(), 3);
    // Tree order need not be screen order, and the moves below index rows from top to bottom.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    view.host.item("connections-file-search")->forceActiveFocus(Qt::TabFocusReason);
    for (int tab = 0; tab < 20 && !rows[0]->hasActiveFocus(); ++tab)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(rows[0]->hasActiveFocus()) << "Tab never reaches the linked files";
    // Each move starts from the row the last one reached: 0, 1, 2, then 2 again as Down stops at
    // the end, 1, 0, 2. The Tab checks below rely on finishing at row 2.
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2},
                 {Qt::Key_Up, 1},   {Qt::Key_Home, 0}, {Qt::Key_End, 2}};
    for (const auto& move : moves) {
        QTest::keyClick(window, move.key);
        EXPECT_TRUE(rows[move.row]->hasActiveFocus())
            << QKeySequence(move.key).toString().toStdString() << " to row " << move.row;
    }
    // Tab leaves the list from the row it is on.
    QTest::keyClick(window, Qt::Key_Tab);
    for (QQuickItem* row : rows)
        EXPECT_FALSE(row->hasActiveFocus());
    // Shift+Tab comes back to the row it left.
    QTest::keyClick(window, Qt::Key_Backtab);
    EXPECT_TRUE(rows[2]->hasActiveFocus());
}

// A focus file chosen in the chooser's open list: as the list closes the keyboard is back on the
// chooser, which a reader hears with its new choice, once, whether the choice changed or not.
TEST(ConnectionsPage, TheChooserTakesTheKeyboardBackAsItsListCloses) {
    // One Down changes the choice from f100.txt to f101.txt; none accepts the entry already
    // current.
    for (const int downs : {1, 0}) {
        SCOPED_TRACE(downs);
        AccessibilityRecorder accessibility;
        ConnectionsView view(3);
        auto* picker = view.host.item("connections-focus-picker");
        ASSERT_NE(picker, nullptr);
        QObject* popup = picker->property("popup").value<QObject*>();
        ASSERT_NE(popup, nullptr);
        picker->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(view.host.window.get(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
        for (int down = 0; down < downs; ++down)
            QTest::keyClick(view.host.window.get(), Qt::Key_Down);
        // Drops what was announced while the list opened, leaving only what its closing causes.
        accessibility.events.clear();
        QTest::keyClick(view.host.window.get(), Qt::Key_Return);
        // Waits on `visible`, which stays true until the closing transition has ended, whereas
        // `opened` turns false as it starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
        view.models.settle();
        ASSERT_TRUE(drawFrames(view.host.window.get()));
        EXPECT_EQ(view.host.window->activeFocusItem(), picker)
            << view.host.focusName().toStdString();
        const QStringList moves =
            accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        // Joining the moves makes a repeated announcement fail too, as it would add a second part
        // after " | ".
        EXPECT_EQ(moves.join(u" | ").toStdString(), "focus Focus file");
    }
}

// The only file becomes the focus, and a file is not linked to itself.
TEST(ConnectionsPage, AFileAloneInItsFolderHasNoLinks) {
    ConnectionsView view(1);
    EXPECT_EQ(view.host.item("connections-links-pill")->property("title").toString(),
              QStringLiteral("0 visible links"));
    EXPECT_TRUE(view.host.shows("connections-no-links"));
}

TEST(ConnectionsPage, AnEmptyLibraryShowsOnlyTheHeadingAndTheEmptyState) {
    ConnectionsView view(0);
    EXPECT_TRUE(view.host.shows("connections-empty"));
    EXPECT_FALSE(view.host.shows("connections-file-search"));
    EXPECT_FALSE(view.host.shows("connections-focus-card"));
    EXPECT_EQ(view.host.text("empty-state-title"), QStringLiteral("No connections yet"));
}

} // namespace
} // namespace tamrel::test
