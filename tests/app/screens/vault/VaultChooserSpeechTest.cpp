#include "kit/KitAccessibility.h"
#include "screens/vault/VaultRules.h"
#include "screens/vault/VaultScreenFixture.h"
#include "view_support/AccessibleTree.h"
#include "view_support/AnnouncedNames.h"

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
        accessibility.events.clear();
        host.key(Qt::Key_Space);
        QObject::disconnect(connection);
        EXPECT_EQ(fileState().checked, ticked);
        EXPECT_EQ(told, std::vector<QQuickItem*>{file}) << ticked;
        // The event carries the new state, as the reader reads it when the event comes.
        std::vector<bool> sent;
        for (const AccessibilityRecorder::Event& event : accessibility.events)
            if (event.object == file && event.type == QAccessible::StateChanged &&
                event.changed.checked)
                sent.push_back(event.state.checked);
        EXPECT_EQ(sent, std::vector<bool>{ticked});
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

struct OpenedFolderCase {
    const char* name;
    bool exporting;
    QStringList heard; // what the reader is told after Return opens "Documents"
    int current;       // the opened folder's current row, -1 for none
};

class VaultChooserOpenedFolderTest : public testing::TestWithParam<OpenedFolderCase> {};

// Return on a folder opens it and tells the reader where the keyboard is now: choosing files, on
// the folder's first row; exporting, where a current row would be the destination, on the list.
TEST_P(VaultChooserOpenedFolderTest, ReturnIntoAFolderSaysWhereTheKeyboardIs) {
    const OpenedFolderCase& c = GetParam();
    AccessibilityRecorder accessibility;
    VaultView view;
    ScreenHost& host = view.host;
    for (const char* folder : {"Documents/Letters", "Documents/Taxes"})
        std::filesystem::create_directories(view.onDesk(folder));
    view.models.home.createFile("desk/Documents/a.txt", "a");
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    if (c.exporting) {
        view.vault->answerImport(view.vault->panelToken(),
                                 {QString::fromStdString(view.file("notes.txt", "secret"))});
        ASSERT_TRUE(view.idle());
        ASSERT_EQ(view.vault->itemCount(), 1);
        host.click(vaultExportIdentifier(view.vault->items().front().id).toUtf8().constData());
        ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    }
    ASSERT_TRUE(
        view.settle([&] { return host.focusName() == QStringLiteral("vault-chooser-list"); }));

    host.key(Qt::Key_Down);
    AnnouncedNames announced(host.qml.engine());
    ASSERT_TRUE(announced.listening());
    host.key(Qt::Key_Return);
    EXPECT_EQ(host.find("vault-chooser-browser")->property("folder").toString().toStdString(),
              view.onDesk("Documents"));
    EXPECT_EQ(announced.names, c.heard);
    QObject* chooser = host.find("vault-chooser");
    EXPECT_EQ(chooser->property("cursor").toInt(), c.current);
    if (c.current >= 0) {
        QQuickItem* first = host.item("vault-chooser-entry-Letters");
        ASSERT_NE(first, nullptr);
        const auto tree = accessibleTree(host.window.get());
        const AccessibleNode* node = nodeOf(tree, first);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->state.selected);
    }
    EXPECT_EQ(host.text("vault-chooser-accept"),
              c.exporting ? QStringLiteral("Export here") : QStringLiteral("Encrypt copies"));
}

INSTANTIATE_TEST_SUITE_P(
    Choosers, VaultChooserOpenedFolderTest,
    testing::Values(OpenedFolderCase{"ChoosingFiles", false, {QStringLiteral("Letters")}, 0},
                    OpenedFolderCase{"Exporting", true, {QStringLiteral("Folders")}, -1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
