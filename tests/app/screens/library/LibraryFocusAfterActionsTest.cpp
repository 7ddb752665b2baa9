// Where the keyboard lands in the library after an action took away the control it was on: after
// a Trash, on the file list, on the file that now stands where the moved one was, with nothing
// selected that the user did not pick, and Return and the Menu key act on that file; after a
// Rename, on the renamed file.

#include "screens/library/LibraryWindow.h"
#include "view_support/AccessibleTree.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <string_view>

namespace tamrel::test {
namespace {

enum class Start { bottomBar, fileMenu };

struct FocusCase {
    const char* name;
    LibraryController::Layout layout;
    const char* rows;
    Start start;
};

// Receives the addresses the desktop is asked to open.
class OpenedAfterTrash : public QObject {
    Q_OBJECT
public:
    OpenedAfterTrash() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened"); }
    ~OpenedAfterTrash() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

// Picks the second of the three files with a click and sends it to the Trash the way `start`
// says, confirming the review.
void trashSecondFile(LibraryWindow& w, QQuickItem* rows, Start start) {
    const QString moved = LibraryWindow::pathAt(rows, 1);
    // The file is picked by a click, which puts the keyboard on it too.
    w.click(LibraryWindow::itemAt(rows, 1));
    ASSERT_TRUE(w.waitFor([&] { return w.model->selectedIDs().size() == 1; }));
    if (start == Start::bottomBar) {
        QQuickItem* review = w.item("library-review-trash");
        ASSERT_NE(review, nullptr);
        ASSERT_TRUE(w.waitFor([&] { return review->isVisible(); }));
        review->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w.window, Qt::Key_Space);
    } else {
        QTest::keyClick(w.window, Qt::Key_Menu);
        ASSERT_TRUE(w.waitFor([&] {
            return LibraryWindow::shownNamed(w.window, QStringLiteral("file-menu-reviewTrash"));
        }));
        QTest::keyClick(w.window, Qt::Key_Up); // the last entry: the Trash
        QTest::keyClick(w.window, Qt::Key_Return);
    }
    ASSERT_TRUE(w.waitFor([&] { return w.sheetOpen(); })) << "no review opened";
    QMetaObject::invokeMethod(w.find("confirm-file-action"), "clicked");
    ASSERT_TRUE(w.waitFor([&] {
        return !QFileInfo::exists(moved) && !w.sheetOpen() && rows->property("count").toInt() == 2;
    }));
    w.settleEvents();
}

// The shown file menu, or null.
QObject* shownLibraryFileMenu(const LibraryWindow& w) {
    for (QObject* menu : w.window->findChildren<QObject*>(QStringLiteral("file-context-menu")))
        if (menu->property("opened").toBool())
            return menu;
    return nullptr;
}

class LibraryFocusAfterTrashTest : public testing::TestWithParam<FocusCase> {};

TEST_P(LibraryFocusAfterTrashTest, TheKeyboardStaysOnTheListOnTheMovedFilesNeighbour) {
    const FocusCase& c = GetParam();
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(c.layout, c.rows);
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    const QString neighbour = LibraryWindow::pathAt(rows, 2);
    trashSecondFile(w, rows, c.start);
    if (HasFatalFailure())
        return;

    EXPECT_TRUE(rows->hasActiveFocus()) << focusName(w.window).toStdString();
    EXPECT_EQ(LibraryWindow::pathAt(rows, rows->property("currentIndex").toInt()).toStdString(),
              neighbour.toStdString());
    EXPECT_TRUE(w.model->selectedIDs().empty()) << "a file became selected";
}

// The reader is told the keyboard is on the neighbour: Return opens that file and the Menu key
// opens its menu, though nothing is selected.
TEST_P(LibraryFocusAfterTrashTest, TheKeysActOnTheNeighbourTheKeyboardIsOn) {
    const FocusCase& c = GetParam();
    OpenedAfterTrash opened;
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(c.layout, c.rows);
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    const QString neighbour = LibraryWindow::pathAt(rows, 2);
    trashSecondFile(w, rows, c.start);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(rows->hasActiveFocus()) << focusName(w.window).toStdString();

    QTest::keyClick(w.window, Qt::Key_Return);
    EXPECT_TRUE(w.waitFor([&] { return !opened.paths.isEmpty(); })) << "Return opened nothing";
    EXPECT_EQ(opened.paths, QStringList{neighbour});

    QTest::keyClick(w.window, Qt::Key_Menu);
    ASSERT_TRUE(w.waitFor([&] { return shownLibraryFileMenu(w) != nullptr; }))
        << "the Menu key opened no menu";
    EXPECT_EQ(shownLibraryFileMenu(w)->property("path").toString().toStdString(),
              neighbour.toStdString());
    QTest::keyClick(w.window, Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Ways, LibraryFocusAfterTrashTest,
                         testing::Values(FocusCase{"GridBottomBar", LibraryController::Grid,
                                                   "library-grid", Start::bottomBar},
                                         FocusCase{"GridFileMenu", LibraryController::Grid,
                                                   "library-grid", Start::fileMenu},
                                         FocusCase{"TableBottomBar", LibraryController::List,
                                                   "library-table-rows", Start::bottomBar},
                                         FocusCase{"TableFileMenu", LibraryController::List,
                                                   "library-table-rows", Start::fileMenu}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A file clicked in a list the keyboard was not in takes the keyboard, and the reader hears that
// file: never another one of the list first (the one the list would enter on).
TEST(LibraryClickedFile, IsTheOnlyFileTheReaderHears) {
    for (const auto& [layout, rowsName] :
         {std::pair{LibraryController::Grid, "library-grid"},
          std::pair{LibraryController::List, "library-table-rows"}}) {
        SCOPED_TRACE(rowsName);
        LibraryWindow w;
        QQuickItem* rows = w.showFiles(layout, rowsName);
        ASSERT_NE(rows, nullptr) << "the files did not appear";
        ASSERT_FALSE(rows->hasActiveFocus());
        const QString clicked = QFileInfo(LibraryWindow::pathAt(rows, 2)).fileName();
        QStringList others;
        for (int row : {0, 1})
            others << QFileInfo(LibraryWindow::pathAt(rows, row)).fileName();

        AccessibilityRecorder accessibility;
        w.click(LibraryWindow::itemAt(rows, 2));
        ASSERT_TRUE(w.waitFor([&] { return w.model->selectedIDs().size() == 1; }));
        w.settleEvents();

        EXPECT_TRUE(rows->hasActiveFocus()) << focusName(w.window).toStdString();
        const QStringList moves =
            accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_FALSE(moves.isEmpty()) << "the reader heard nothing";
        EXPECT_TRUE(moves.last().contains(clicked)) << moves.join(u" | ").toStdString();
        for (const QString& other : others)
            EXPECT_TRUE(moves.filter(other).isEmpty()) << moves.join(u" | ").toStdString();
    }
}

class LibraryFocusAfterRenameTest : public testing::TestWithParam<FocusCase> {};

// A Rename confirmed from the inspector leaves the keyboard on the list, on the renamed file.
TEST_P(LibraryFocusAfterRenameTest, TheKeyboardStaysOnTheListOnTheRenamedFile) {
    const FocusCase& c = GetParam();
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(c.layout, c.rows);
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    const QString before = LibraryWindow::pathAt(rows, 1);
    const QString after = QFileInfo(before).absolutePath() + QStringLiteral("/renamed.txt");
    w.click(LibraryWindow::itemAt(rows, 1));
    QQuickItem* rename = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        rename = w.item("inspector-rename");
        return rename && rename->isVisible();
    })) << "the inspector did not open";
    rename->forceActiveFocus(Qt::TabFocusReason);
    QMetaObject::invokeMethod(rename, "clicked");
    QQuickItem* field = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        field = w.item("rename-field");
        return field && field->isVisible();
    }));
    field->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string_view("renamed.txt"))
        QTest::keyClick(w.window, key);
    QMetaObject::invokeMethod(w.find("rename-review"), "clicked");
    ASSERT_TRUE(w.waitFor([&] { return w.sheetOpen(); })) << "no review opened";
    QMetaObject::invokeMethod(w.find("confirm-file-action"), "clicked");
    ASSERT_TRUE(w.waitFor([&] {
        return QFileInfo::exists(after) && !w.sheetOpen() &&
               LibraryWindow::pathAt(rows, 0) != QString() &&
               (LibraryWindow::pathAt(rows, 0) == after ||
                LibraryWindow::pathAt(rows, 1) == after || LibraryWindow::pathAt(rows, 2) == after);
    })) << "the file was not renamed";
    w.settleEvents();

    EXPECT_TRUE(rows->hasActiveFocus()) << focusName(w.window).toStdString();
    EXPECT_EQ(LibraryWindow::pathAt(rows, rows->property("currentIndex").toInt()).toStdString(),
              after.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Layouts, LibraryFocusAfterRenameTest,
                         testing::Values(FocusCase{"Grid", LibraryController::Grid, "library-grid",
                                                   Start::bottomBar},
                                         FocusCase{"Table", LibraryController::List,
                                                   "library-table-rows", Start::bottomBar}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test

#include "LibraryFocusAfterActionsTest.moc"
