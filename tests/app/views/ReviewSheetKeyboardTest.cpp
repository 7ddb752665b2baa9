// The review sheet with the keyboard alone and with a screen reader: a file goes to the Trash
// without the mouse, and everything the sheet says is in the accessibility tree.

#include "scaffold/AppContext.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QAccessibleActionInterface>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The real main window over a model with one connected folder holding "a.txt", indexed, and a
// Trash of the test's own.
struct KeyboardWindow {
    AccessibilityRecorder accessibility; // before any view, as a screen reader would be
    ModelHarness models;
    // Built from models.home, so it has to be declared after `models`.
    TrashHome trashHome{models.home / "xdg"};
    std::string docs;
    AppModel* model = nullptr;
    // Members are destroyed in reverse, so the harness with its window goes before the shell, and
    // the shell before the models it refers to.
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    // Stays null if the window could not be shown. GoogleTest's ASSERT macros cannot be used in a
    // constructor, so each test checks this before it calls the helpers, which use it unchecked.
    QQuickWindow* window = nullptr;

    KeyboardWindow() {
        models.home.createFolder("xdg");
        docs = models.connect({"Docs"})[0];
        models.home.createFile("Docs/a.txt", "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        window = showMainWindow(harness, model, shell.get());
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QString focusName() const {
        QQuickItem* item = window->activeFocusItem();
        return item ? item->objectName() : QString();
    }
    // A sheet that is not found counts as closed, so this can be polled at any time.
    bool sheetOpen() const {
        QObject* sheet = find("action-review-sheet");
        return sheet && sheet->property("opened").toBool();
    }
    // Asks for a plan that moves a.txt to the Trash and waits for the sheet.
    void reviewTrash() {
        std::vector<FileRecord> files;
        for (const auto& record : *model->files())
            files.push_back(record.toFileRecord());
        // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
        // to its next step.
        ASSERT_EQ(files.size(), 1u) << "the folder was not indexed";
        model->plans()->proposeTrash(files);
        models.settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(); }));
    }
    // Needs both halves: a file deleted outright is gone from Docs but absent from Trash/files,
    // and a copied one is still in Docs.
    bool trashed() const {
        return !QFileInfo::exists(QString::fromStdString(docs + "/a.txt")) &&
               QFileInfo::exists(QString::fromStdString(models.home / "xdg/Trash/files/a.txt"));
    }
};

// The marker makes a missing item fail as a readable mismatch, where a null pointer would crash
// the test.
QString sheetTextOf(QObject* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

TEST(ReviewSheetKeyboardTest, TabReachesTheConfirmButtonAndReturnTrashesTheFile) {
    KeyboardWindow ui;
    ASSERT_NE(ui.window, nullptr);
    ui.reviewTrash();

    // Tab goes through the sheet's buttons and never behind it.
    QStringList stops;
    // Stops as soon as the confirm button has the focus and notes each stop on the way. If the
    // focus began there, the list would stay empty and the check for the cancel button would fail,
    // so the test also fixes that cancel comes before confirm in Tab order.
    for (int i = 0; i < 8 && ui.focusName() != QStringLiteral("confirm-file-action"); ++i) {
        QTest::keyClick(ui.window, Qt::Key_Tab);
        stops << ui.focusName();
    }
    ASSERT_EQ(ui.focusName(), QStringLiteral("confirm-file-action"))
        << stops.join(u',').toStdString();
    EXPECT_TRUE(stops.contains(QStringLiteral("cancel-file-action")))
        << stops.join(u',').toStdString();
    auto* confirm = qobject_cast<QQuickItem*>(ui.find("confirm-file-action"));
    EXPECT_TRUE(confirm->property("visualFocus").toBool()) << "the focus is not drawn";
    // Reaching the button must not act on the file.
    EXPECT_FALSE(ui.trashed());

    // The confirmation's work waits until settle() runs it, so the tree read in between catches
    // the sheet while it is busy; with settle() first, the spinner could be gone.
    QTest::keyClick(ui.window, Qt::Key_Return);
    // While the confirmation runs, the spinner reads as a busy progress indicator.
    const auto tree = accessibleTree(ui.window);
    const AccessibleNode* spinner = nodeOf(tree, ui.find("review-progress"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->role, QAccessible::ProgressBar);
    EXPECT_FALSE(spinner->name.isEmpty());
    ui.models.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.trashed(); })) << "Return did not confirm";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.sheetOpen(); }));
}

TEST(ReviewSheetKeyboardTest, AScreenReaderHearsThePlanAndCanPressConfirm) {
    KeyboardWindow ui;
    ASSERT_NE(ui.window, nullptr);
    ui.reviewTrash();

    const auto tree = accessibleTree(ui.window);
    printWhenAsked("review sheet", tree);
    const QString heading = sheetTextOf(ui.find("review-heading"));
    const AccessibleNode* dialog = nodeNamed(tree, QAccessible::Dialog, heading);
    ASSERT_NE(dialog, nullptr) << "the sheet has no named dialog";
    // The dialog was looked up by the heading, so an empty heading could have matched a dialog
    // without a name.
    EXPECT_FALSE(heading.isEmpty());
    for (const char* name : {"review-heading", "review-plan-title", "review-count", "review-note",
                             "review-explanation"}) {
        QObject* item = ui.find(name);
        ASSERT_NE(item, nullptr) << name;
        const AccessibleNode* node = nodeOf(tree, item);
        ASSERT_NE(node, nullptr) << name << " is not in the tree";
        EXPECT_EQ(node->name, sheetTextOf(item)) << name;
        // A node's path is expected to contain its dialog's path, which is how a text beside the
        // sheet is told from one in it.
        EXPECT_NE(node->path.find(dialog->path), std::string::npos)
            << name << " is outside the dialog";
    }
    const QString path = QString::fromStdString(ui.docs + "/a.txt");
    EXPECT_NE(nodeNamed(tree, QAccessible::StaticText, path), nullptr) << "the path is not read";
    EXPECT_TRUE(unnamedControls(tree).empty()) << ::testing::PrintToString(unnamedControls(tree));

    QObject* confirm = ui.find("confirm-file-action");
    const AccessibleNode* button = nodeOf(tree, confirm);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role, QAccessible::Button);
    EXPECT_EQ(button->name, QStringLiteral("Move to Trash"));
    EXPECT_TRUE(button->state.focusable);

    // The press goes through the accessibility interface, as assistive software does it, with no
    // key or mouse event.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(confirm);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->actionInterface(), nullptr);
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ui.models.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.trashed(); })) << "the press did nothing";
}

} // namespace
} // namespace tamrel::test
