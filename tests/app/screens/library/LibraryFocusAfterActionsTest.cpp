// Where the keyboard lands in the library after an action took away the control it was on: after
// a Trash, on the file list, on the file that now stands where the moved one was, with nothing
// selected that the user did not pick; after a Rename, on the renamed file.

#include "scaffold/AppContext.h"
#include "screens/library/LibraryController.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <string_view>

namespace tamrel::test {
namespace {

// The real main window on All files over a folder of three indexed notes, with a Trash of the
// test's own.
struct LibraryWindow {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;
    LibraryController* library = nullptr;

    LibraryWindow() {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            models.home.createFile(std::string("Docs/") + name, "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        model->setSection(AppSection::files);
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        window = showMainWindow(harness, model, shell.get());
        if (window) {
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        if (window)
            library = qobject_cast<LibraryController*>(find("library-controller"));
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // The list called `rowsName` of `layout` once it shows the three files, else null.
    QQuickItem* showFiles(LibraryController::Layout layout, const char* rowsName) {
        if (!window || !library)
            return nullptr;
        library->setLayout(layout);
        QQuickItem* rows = nullptr;
        const bool shown = waitFor([&] {
            rows = item(rowsName);
            return rows && rows->isVisible() && rows->property("count").toInt() == 3 &&
                   itemAt(rows, 1) != nullptr;
        });
        return shown ? rows : nullptr;
    }
    void click(QQuickItem* file) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          file->mapToScene(QPointF(file->width() / 2, 12)).toPoint());
    }
    // The shown one of the objects called `name` (each layout has menus of its own).
    static QObject* shownNamed(QObject* root, const QString& name) {
        if (!root)
            return nullptr;
        if (root->objectName() == name && root->property("visible").toBool())
            return root;
        QObjectList children = root->children();
        if (auto* window = qobject_cast<QQuickWindow*>(root))
            children = {window->contentItem()};
        else if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                children.append(child);
        for (QObject* child : children)
            if (QObject* found = shownNamed(child, name))
                return found;
        return nullptr;
    }
    // Runs the model's queued work between short turns of the event loop until `condition`
    // holds. (QTest::qWaitFor hands the event loop its whole remaining time while an animation
    // keeps posting events, so queued work would wait seconds for its turn.)
    bool waitFor(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            models.settle();
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
    }
    void settleEvents() {
        for (int i = 0; i < 4; ++i) {
            MainWindowFixture::settleEvents();
            models.settle();
            QTest::qWait(0);
        }
    }
    bool sheetOpen() const {
        QObject* sheet = find("action-review-sheet");
        return sheet && sheet->property("opened").toBool();
    }
    // The path the list `rows` shows at `row`.
    static QString pathAt(QQuickItem* rows, int row) {
        auto* files = rows->property("model").value<QAbstractItemModel*>();
        if (!files)
            return {};
        return files->data(files->index(row, 0), files->roleNames().key("path")).toString();
    }
    static QQuickItem* itemAt(QQuickItem* rows, int row) {
        QQuickItem* found = nullptr;
        QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                                  Q_ARG(int, row));
        return found;
    }
    QString focusName() const {
        QQuickItem* focused = window->activeFocusItem();
        return focused ? focused->objectName() + " (" + focused->metaObject()->className() + ")"
                       : QStringLiteral("<none>");
    }
};

enum class Start { bottomBar, fileMenu };

struct FocusCase {
    const char* name;
    LibraryController::Layout layout;
    const char* rows;
    Start start;
};

class LibraryFocusAfterTrashTest : public testing::TestWithParam<FocusCase> {};

TEST_P(LibraryFocusAfterTrashTest, TheKeyboardStaysOnTheListOnTheMovedFilesNeighbour) {
    const FocusCase& c = GetParam();
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(c.layout, c.rows);
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    const QString moved = LibraryWindow::pathAt(rows, 1);
    const QString neighbour = LibraryWindow::pathAt(rows, 2);

    // The file is picked by a click, which puts the keyboard on it too.
    w.click(LibraryWindow::itemAt(rows, 1));
    ASSERT_TRUE(w.waitFor([&] { return w.model->selectedIDs().size() == 1; }));
    if (c.start == Start::bottomBar) {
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

    EXPECT_TRUE(rows->hasActiveFocus()) << w.focusName().toStdString();
    EXPECT_EQ(LibraryWindow::pathAt(rows, rows->property("currentIndex").toInt()).toStdString(),
              neighbour.toStdString());
    EXPECT_TRUE(w.model->selectedIDs().empty()) << "a file became selected";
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

    EXPECT_TRUE(rows->hasActiveFocus()) << w.focusName().toStdString();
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
