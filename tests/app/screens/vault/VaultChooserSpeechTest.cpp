#include "kit/KitAccessibility.h"
#include "screens/vault/VaultScreenFixture.h"
#include "view_support/AccessibleTree.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The chooser of files to encrypt, as a screen reader and the keyboard meet it: a dialog named by
// its title, a named list, files that say whether they are ticked and say so as they change, and
// a Tab order that comes back to the list.
TEST(VaultChooserSpeechTest, FilesSayTheirTickAndTabComesBackToTheList) {
    AccessibilityRecorder accessibility;
    VaultView view;
    ScreenHost& host = view.host;
    std::filesystem::create_directories(view.onDesk("Documents"));
    view.models.home.createFile("desk/a.txt", "a");
    view.models.home.createFile("desk/b.txt", "b");
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    QQuickItem* list = host.item("vault-chooser-list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(view.settle([&] { return list->hasActiveFocus(); }));

    QAccessible::setActive(true);
    auto tree = accessibleTree(host.window.get());
    printWhenAsked("vault chooser", tree);
    const AccessibleNode* dialog =
        nodeNamed(tree, QAccessible::Dialog, QStringLiteral("Add encrypted copies"));
    ASSERT_NE(dialog, nullptr) << "the sheet has no name";
    EXPECT_EQ(dialog->description, QStringLiteral("Choose files of any type. Originals stay where "
                                                  "they are. Zip folders before adding them."));
    const AccessibleNode* listNode = nodeOf(tree, list);
    ASSERT_NE(listNode, nullptr);
    EXPECT_EQ(listNode->role, QAccessible::List);
    EXPECT_EQ(listNode->name, QStringLiteral("Folders and files"));
    EXPECT_TRUE(unnamedControls(tree).empty()) << ::testing::PrintToString(unnamedControls(tree));

    // Down to the first file: a list item that can be ticked, and is not yet.
    host.key(Qt::Key_Down);
    host.key(Qt::Key_Down);
    QQuickItem* file = host.item("vault-chooser-entry-a.txt");
    ASSERT_NE(file, nullptr);
    const auto fileState = [&] {
        const auto now = accessibleTree(host.window.get());
        const AccessibleNode* node = nodeOf(now, file);
        return node ? node->state : QAccessible::State();
    };
    tree = accessibleTree(host.window.get());
    const AccessibleNode* fileNode = nodeOf(tree, file);
    ASSERT_NE(fileNode, nullptr);
    EXPECT_EQ(fileNode->role, QAccessible::ListItem);
    EXPECT_EQ(fileNode->name, QStringLiteral("a.txt"));
    EXPECT_TRUE(fileNode->state.selected) << "the row the keyboard is on";
    EXPECT_TRUE(fileNode->state.checkable);
    EXPECT_FALSE(fileNode->state.checked);
    const AccessibleNode* folderNode = nodeOf(tree, host.item("vault-chooser-entry-Documents"));
    ASSERT_NE(folderNode, nullptr);
    EXPECT_FALSE(folderNode->state.checkable) << "a folder is opened, not ticked";

    // Space ticks it and says so; Space again unticks it and says so again.
    auto* kit = host.qml.engine().singletonInstance<KitAccessibility*>(
        qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    ASSERT_NE(kit, nullptr);
    for (const bool ticked : {true, false}) {
        std::vector<QQuickItem*> told;
        const auto connection = QObject::connect(kit, &KitAccessibility::stateAnnounced,
                                                 [&](QQuickItem* item) { told.push_back(item); });
        host.key(Qt::Key_Space);
        QObject::disconnect(connection);
        EXPECT_EQ(fileState().checked, ticked);
        EXPECT_EQ(told, std::vector<QQuickItem*>{file}) << ticked;
    }
    host.key(Qt::Key_Space);
    EXPECT_TRUE(view.enabled("vault-chooser-accept"));

    // Tab leaves the list and comes back to it.
    host.key(Qt::Key_Tab);
    EXPECT_NE(host.focusName(), QStringLiteral("vault-chooser-list"));
    EXPECT_TRUE(host.tabTo(QStringLiteral("vault-chooser-list"), 12));
    host.key(Qt::Key_Backtab);
    EXPECT_NE(host.focusName(), QStringLiteral("vault-chooser-list"));
    EXPECT_TRUE(host.tabTo(QStringLiteral("vault-chooser-list"), 12));
}

} // namespace
} // namespace tamrel::test
