#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

const QByteArray kSidebar = R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 240; height: 1600
    Sidebar { anchors.fill: parent }
}
)";

class SidebarViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = h.connect({"Work", "Photos"});
        h.open();
        h.settle();
        host = std::make_unique<ViewHost>(h.model.get());
        ASSERT_NE(host->show(kSidebar), nullptr);
    }

    ModelHarness h;
    std::vector<std::string> folders;
    std::unique_ptr<ViewHost> host;
};

TEST_F(SidebarViewTest, EveryEntryIsThereUnderItsIdentifierOnceMoreIsOpen) {
    EXPECT_EQ(host->find("sidebar-large-files"), nullptr) << "More starts collapsed";
    host->click("toggle-more");
    for (const char* id : {"navigation-overview",  "sidebar-recents",     "navigation-storage",
                           "navigation-spaces",    "sidebar-images",      "sidebar-videos",
                           "sidebar-music",        "sidebar-documents",   "sidebar-archives",
                           "sidebar-apps",         "navigation-files",    "navigation-duplicates",
                           "navigation-downloads", "sidebar-large-files", "sidebar-screenshots",
                           "navigation-timeline",  "navigation-graph",    "navigation-settings",
                           "navigation-privacy",   "navigation-vault",    "sidebar-connect-folder",
                           "sidebar-folder-17",    "sidebar-brand-mark"})
        EXPECT_NE(host->find(id), nullptr) << id;
    EXPECT_EQ(host->find("connection-status"), nullptr) << "no message, no line";

    host->click("toggle-more");
    // The rows that left are deleted once the event loop comes round.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->find("sidebar-large-files") == nullptr; }))
        << "More closes again";
}

// In a window too short for every row, Tab scrolls the list to each row it reaches, down to the
// last of More's entries, so the keyboard is never on a row no one can see.
TEST(SidebarKeyboardTest, TabScrollsTheListToEachRowItReaches) {
    ModelHarness h;
    h.connect({"Work"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 240; height: 520
    Sidebar { anchors.fill: parent }
}
)"),
              nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("toggle-more")));
    host.key(Qt::Key_Space);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-overview")));
    QStringList unseen;
    QStringList reached;
    int stops = 0;
    for (; stops < 60 && host.focusName() != QLatin1String("navigation-settings"); ++stops) {
        host.key(Qt::Key_Tab);
        QQuickItem* focused = host.window->activeFocusItem();
        if (!focused || !list->isAncestorOf(focused))
            continue;
        reached << focused->objectName();
        const QRectF box = focused->mapRectToItem(list, focused->boundingRect());
        if (box.top() < 0 || box.bottom() > list->height())
            unseen << focused->objectName();
    }
    EXPECT_EQ(host.focusName(), QStringLiteral("navigation-settings")) << "after " << stops;
    EXPECT_TRUE(reached.contains(QStringLiteral("navigation-graph")))
        << "More's entries were passed by: " << reached.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(list->property("contentY").toDouble(), 0.0) << "the list never scrolled";
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QStringLiteral(", ")).toStdString();
}

// Up and Down on an entry move the keyboard to the entry above or below, never out of the
// sidebar nor onto nothing.
TEST(SidebarKeyboardTest, ArrowsMoveBetweenTheEntries) {
    ModelHarness h;
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 240; height: 900
    Sidebar { anchors.fill: parent }
}
)"),
              nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(host.tabTo(QStringLiteral("navigation-overview")));
    const struct {
        int key;
        const char* reached;
    } steps[] = {{Qt::Key_Down, "sidebar-recents"},
                 {Qt::Key_Down, "navigation-storage"},
                 {Qt::Key_Up, "sidebar-recents"},
                 {Qt::Key_Up, "navigation-overview"}};
    for (const auto& step : steps) {
        host.key(step.key);
        QQuickItem* focused = host.window->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(host.focusName(), QLatin1String(step.reached));
        EXPECT_TRUE(list->isAncestorOf(focused)) << "the keyboard left the sidebar";
    }
}

// A window as short as a 1366 by 768 screen gives the sidebar: the rows below the fold are
// shown to exist (the scroll bar stays drawn, the last rows fade), and opening More with the
// mouse brings its last entry into view.
TEST(SidebarShortWindowTest, RowsBelowTheFoldShowAndMoreOpensIntoView) {
    ModelHarness h;
    h.connect({"Work", "Photos", "Music"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 240; height: 560
    Sidebar { anchors.fill: parent }
}
)"),
              nullptr);
    auto* list = qobject_cast<QQuickItem*>(host.find("sidebar-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->property("contentHeight").toDouble(), list->height())
        << "the window is tall enough for every row; the case shows nothing";
    QQuickItem* bar = nullptr;
    for (QQuickItem* child : list->childItems())
        if (child->inherits("QQuickScrollBar"))
            bar = child;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->opacity() > 0.5; }))
        << "no scroll bar says the list goes on";
    QObject* fade = host.find("sidebar-more-below");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->property("visible").toBool()) << "nothing fades into the rows below";

    // Rows beyond the view are made in the background.
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        toggle = qobject_cast<QQuickItem*>(host.find("toggle-more"));
        return toggle != nullptr;
    }));
    // Scrolled just far enough for the toggle to show at the bottom, as a user would click it.
    const QRectF box = toggle->mapRectToItem(list, toggle->boundingRect());
    list->setProperty("contentY",
                      list->property("contentY").toDouble() + box.bottom() - list->height() + 2);
    QCoreApplication::processEvents();
    host.click("toggle-more");
    QQuickItem* last = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        last = qobject_cast<QQuickItem*>(host.find("navigation-models"));
        if (!last)
            return false;
        const QRectF shown = last->mapRectToItem(list, last->boundingRect());
        return shown.top() >= 0 && shown.bottom() <= list->height() + 0.5;
    })) << "More's last entry stays below the fold: "
        << (last ? last->mapRectToItem(list, last->boundingRect()).bottom() : -1.0) << " of "
        << list->height() << ", found " << (last != nullptr) << ", contentY "
        << list->property("contentY").toDouble();
}

TEST_F(SidebarViewTest, ClickingEntriesNavigatesAndMovesTheHighlight) {
    host->click("navigation-duplicates");
    EXPECT_EQ(h.model->section(), AppSection::duplicates);

    host->click("sidebar-images");
    EXPECT_EQ(h.model->section(), AppSection::files);
    EXPECT_EQ(h.model->libraryKind(), FileKind::image);

    host->click("navigation-vault");
    EXPECT_EQ(h.model->section(), AppSection::vault);

    host->click("navigation-overview");
    EXPECT_EQ(h.model->section(), AppSection::overview);
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
}

TEST_F(SidebarViewTest, FolderRowsShowTheLastComponentAndChooseTheirFolder) {
    // The brand, 4 entries, 6 categories, a divider, 3 entries, a divider, Locations: row 17.
    QObject* first = host->find("sidebar-folder-17");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("Work"));
    host->click("sidebar-folder-18");
    EXPECT_EQ(h.model->libraryPreset(),
              QStringLiteral("folder:") + QString::fromStdString(folders[1]));
    EXPECT_EQ(h.model->section(), AppSection::files);
}

// The toolkit's tooltip guesses rich text: a folder named like markup must show its path as it is.
TEST(SidebarToolTipTest, AFolderNamedLikeMarkupShowsItsPathAsText) {
    ModelHarness h;
    const std::vector<std::string> folders = h.connect({"<u>U<img src=x>root"});
    h.open();
    h.settle();
    ViewHost host(h.model.get());
    ASSERT_NE(host.show(kSidebar), nullptr);
    QObject* tip = host.find("sidebar-folder-tooltip-17");
    ASSERT_NE(tip, nullptr);
    tip->setProperty("visible", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("opened").toBool(); }));
    QObject* text = host.find("sidebar-folder-tooltip-17-text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QString::fromStdString(folders[0]));
    EXPECT_EQ(text->property("textFormat").toInt(), Qt::PlainText);
    // Drawn as text: the whole path takes room on its line, markup and all.
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    EXPECT_GE(text->property("implicitWidth").toReal(),
              metrics.horizontalAdvance(QStringLiteral("<u>U<img src=x>root")));
}

TEST_F(SidebarViewTest, StatusLineShowsTheIndexState) {
    QObject* status = host->find("sidebar-status-text");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("On this computer"));
    QObject* spinner = host->find("sidebar-status-spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->property("visible").toBool());

    h.model->folders()->pauseIndexing();
    h.settle();
    EXPECT_EQ(status->property("text").toString(), h.model->folders()->isIndexing()
                                                       ? QStringLiteral("Indexing locally…")
                                                       : QStringLiteral("Index paused"));
}

TEST_F(SidebarViewTest, PlusOpensTheFolderChooser) {
    host->click("sidebar-connect-folder");
    EXPECT_EQ(h.picker->requests.size(), 1u);
}

} // namespace
} // namespace tamrel::test

namespace tamrel::test {
namespace {

// A saved search lines its symbol and title up with the entries above it.
TEST_F(SidebarViewTest, SavedSearchTitlesLineUpWithTheEntries) {
    h.model->setQuery(QStringLiteral("tax"));
    h.model->projects()->saveSearch(QStringLiteral("Taxes"));
    h.model->setQuery(QString());
    QQuickItem* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int index = 0; index < 60 && !search; ++index)
            search = qobject_cast<QQuickItem*>(
                host->find(("sidebar-saved-search-" + std::to_string(index)).c_str()));
        return search != nullptr;
    }));
    auto* entry = qobject_cast<QQuickItem*>(host->find("sidebar-recents"));
    ASSERT_NE(entry, nullptr);
    const auto titleX = [&](QQuickItem* row) {
        auto* title =
            qobject_cast<QQuickItem*>(QmlHarness::find(row, QStringLiteral("sidebar-row-title")));
        return title ? title->mapToScene(QPointF(0, 0)).x() : -1.0;
    };
    EXPECT_GT(titleX(entry), 0);
    EXPECT_EQ(titleX(search), titleX(entry));
}

} // namespace
} // namespace tamrel::test
