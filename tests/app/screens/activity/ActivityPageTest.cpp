#include "scaffold/AppContext.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"
#include "view_support/Eventually.h"
#include "view_support/ScreenHost.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Every item under `root` named `name`, by the item tree (as the page draws them).
void activityItemsNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem* child : root->childItems())
        activityItemsNamed(child, name, found);
}

QList<QQuickItem*> activityItemsNamed(QQuickItem* root, const char* name) {
    QList<QQuickItem*> found;
    activityItemsNamed(root, QString::fromUtf8(name), found);
    return found;
}

// The activity page over a model whose two files were each moved to the Trash by a plan of its
// own, so the history holds two receipts.
struct ActivityView {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    std::string docs;
    ScreenHost host;

    ActivityView() {
        models.home.createFolder("xdg");
        docs = models.connect({"Docs"}).front();
        models.home.createFile("Docs/a.txt", "first");
        models.home.createFile("Docs/b.txt", "second");
        models.open();
        models.model->folders()->rescan();
        models.settle();
        for (const char* name : {"a.txt", "b.txt"}) {
            models.model->setSelectedIDs({docs + "/" + name});
            models.model->plans()->planAgent(QStringLiteral("trash selected"));
            models.settle();
            EXPECT_TRUE(models.model->plans()->proposedPlan());
            probe(models.model->plans()->confirmPlan(models.model->plans()->proposedPlan()->id));
            models.settle();
        }
        host.attach(*models.model);
    }

    QQuickItem* focused() const { return host.window->activeFocusItem(); }
    // Presses Tab until an "Undo" button has the focus; false after a full round.
    bool tabToUndo() {
        for (int step = 0; step < 40; ++step) {
            // A card whose undo is done hides its button, which may keep the focus a moment.
            if (focused() && focused()->objectName() == QStringLiteral("activity-undo") &&
                focused()->isVisible())
                return true;
            QTest::keyClick(host.window.get(), Qt::Key_Tab);
        }
        return false;
    }
    int undoButtonsShown() const {
        int shown = 0;
        for (QQuickItem* button : activityItemsNamed(host.page, "activity-undo"))
            shown += button->isVisible() ? 1 : 0;
        return shown;
    }
};

TEST(ActivityPageTest, UndoWorksByKeyboardAloneWithReturnOrSpace) {
    ActivityView view;
    ASSERT_TRUE(view.host.load(QStringLiteral("screens/activity/ActivityPage.qml"), {900, 1400}));
    ASSERT_TRUE(view.host.show(true));
    ASSERT_EQ(view.models.model->plans()->actions().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(view.docs + "/a.txt"));
    EXPECT_FALSE(view.host.shows("activity-empty"));
    ASSERT_EVENTUALLY_EQ(view.undoButtonsShown(), 2);

    // Newest first: b.txt's receipt, then a.txt's.
    for (const auto& [key, restored] : std::vector<std::pair<Qt::Key, const char*>>{
             {Qt::Key_Return, "b.txt"}, {Qt::Key_Space, "a.txt"}}) {
        ASSERT_TRUE(view.tabToUndo()) << restored;
        QTest::keyClick(view.host.window.get(), key);
        view.models.settle();
        EXPECT_TRUE(std::filesystem::exists(view.docs + "/" + restored)) << restored;
        EXPECT_FALSE(view.models.model->errorMessage());
    }
    ASSERT_EVENTUALLY_EQ(view.undoButtonsShown(), 0);
}

// A finished undo is spoken, and the keyboard stays on the card whose button went, so the next
// Tab reaches the following receipt rather than starting over from the window.
TEST(ActivityPageTest, AnUndoIsAnnouncedAndKeepsTheFocusOnItsCard) {
    ActivityView view;
    ASSERT_TRUE(view.host.load(QStringLiteral("screens/activity/ActivityPage.qml"), {900, 1400}));
    ASSERT_TRUE(view.host.show(true));
    ASSERT_EVENTUALLY_EQ(view.undoButtonsShown(), 2);
    QSignalSpy alerts(view.host.accessibility(), &KitAccessibility::alerted);
    ASSERT_TRUE(view.tabToUndo());
    QQuickItem* card = view.focused()->parentItem();
    while (card && card->objectName() != QStringLiteral("activity-receipt"))
        card = card->parentItem();
    ASSERT_NE(card, nullptr);
    QTest::keyClick(view.host.window.get(), Qt::Key_Return);
    view.models.settle();
    ASSERT_EVENTUALLY_EQ(view.undoButtonsShown(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.count() == 1; }));
    EXPECT_EQ(ScreenHost::spokenAlerts(alerts), QStringList{QStringLiteral("Recovery completed")});
    ASSERT_NE(view.focused(), nullptr);
    EXPECT_EQ(view.focused()->objectName(), QStringLiteral("activity-receipt-paths"));
    EXPECT_TRUE(card->isAncestorOf(view.focused()));
}

TEST(ActivityPageTest, TheCardListsTheSelectionAndAnEmptyHistoryShowsItsState) {
    ModelHarness models;
    const std::string docs = models.connect({"Docs"}).front();
    for (int index = 0; index < 7; ++index)
        models.home.createFile("Docs/f" + std::to_string(index) + ".txt", "x");
    models.open();
    models.model->folders()->rescan();
    models.settle();
    ScreenHost host(models.model.get());
    ASSERT_TRUE(host.load(QStringLiteral("screens/activity/ActivityPage.qml"), {900, 1000}));
    ASSERT_TRUE(host.show());
    EXPECT_TRUE(host.shows("activity-empty"));
    EXPECT_TRUE(host.shows("agent-select-files"));
    EXPECT_EQ(host.text("agent-selection"), QStringLiteral("0 selected for this plan"));

    std::set<std::string> all;
    for (const auto& record : *models.model->files())
        all.insert(record.path);
    models.model->setSelectedIDs(all);
    ASSERT_EVENTUALLY_EQ(host.text("agent-selection"), QStringLiteral("7 selected for this plan"));
    EXPECT_EQ(activityItemsNamed(host.page, "agent-selected-path").size(), 5);
    EXPECT_FALSE(host.shows("agent-select-files"));
    QQuickItem* create = host.item("agent-create-plan");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());
}

} // namespace
} // namespace tamrel::test
