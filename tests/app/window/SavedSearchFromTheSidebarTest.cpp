// A saved search opened from the sidebar is a page of its own: its row is the one highlighted
// and the library's title is its name, not All files and "Search results".
#include "model/AppProjects.h"
#include "scaffold/Navigation.h"
#include "view_support/MainWindowFixture.h"

#include <QQuickItem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Every item shown under `root`, through the item tree (a list's rows are not its QObject
// children).
void collectItems(QQuickItem* root, std::vector<QQuickItem*>& items) {
    items.push_back(root);
    for (QQuickItem* child : root->childItems())
        collectItems(child, items);
}

std::vector<QQuickItem*> allItems(QQuickWindow* window) {
    std::vector<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    return items;
}

// The titles of the sidebar's rows (entries and saved searches) whose marker shows them current.
QStringList highlightedRows(QQuickWindow* window) {
    QStringList titles;
    for (QQuickItem* item : allItems(window)) {
        const QString name = item->objectName();
        if (!item->isVisible() ||
            !(name.startsWith(u"navigation-") || name.startsWith(u"sidebar-")))
            continue;
        auto* marker = item->property("background").value<QQuickItem*>();
        if (marker && marker->property("active").toBool())
            titles << item->property("text").toString();
    }
    return titles;
}

TEST(SavedSearchFromTheSidebar, ItsRowIsHighlightedAndThePageBearsItsName) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    fixture.model.setQuery(QStringLiteral("tax 2024"));
    fixture.model.projects()->saveSearch(QStringLiteral("Taxes"));
    fixture.model.setQuery(QString());
    Navigation::returnHome(fixture.model);
    MainWindowFixture::settleEvents();
    fixture.window->resize(1400, 900);
    // The saved searches come last in the sidebar's list.
    QObject* list = fixture.find("sidebar-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        return fixture.model.projects()->savedSearches().size() == 1;
    }));

    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        for (QQuickItem* item : allItems(fixture.window))
            if (item->objectName().startsWith(u"sidebar-saved-search-") && item->isVisible())
                row = item;
        return row != nullptr;
    }));
    QTest::mouseClick(fixture.window, Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject* title = fixture.find("library-title");
        return fixture.model.section() == AppSection::files && title;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return fixture.find("library-title")->property("text").toString() == "Taxes";
    })) << fixture.find("library-title")->property("text").toString().toStdString();
    EXPECT_EQ(highlightedRows(fixture.window), QStringList{"Taxes"});
}

} // namespace
} // namespace tamrel::test
