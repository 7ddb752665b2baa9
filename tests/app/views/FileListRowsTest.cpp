// Every list of files keeps to the file the user chose. A double-click opens the file its first
// click landed on, whatever moved under the pointer before the second click (the first click
// selects, the list rebuilds or reflows, the page scrolls). The keyboard's row follows its file as
// other files come and go, and a screen reader hears nothing then; when its own file goes, the
// keyboard moves to the file that takes its place, and the reader hears that file.

#include "views/FileListsFixture.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class OpenedFileUrls : public QObject {
    Q_OBJECT
public:
    OpenedFileUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened"); }
    ~OpenedFileUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

class FileListRows : public ::testing::TestWithParam<FileListCase> {
protected:
    FileLists lists;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(showList(lists, GetParam())); }

    QPointF clickPoint(const ShownRow& row) const {
        const char* part = GetParam().clickOn;
        QQuickItem* target =
            part ? qobject_cast<QQuickItem*>(QmlHarness::find(row.item, QString::fromUtf8(part)))
                 : row.item;
        EXPECT_NE(target, nullptr) << part;
        if (!target)
            return row.rect.center();
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
};

// The second click of a double-click comes down at the spot of the first while another file's
// row lies there now: the file the double-click began on opens, and only that one.
using FileListDoubleClick = FileListRows;

TEST_P(FileListDoubleClick, OpensTheFileItBeganOn) {
    const FileListCase& list = GetParam();
    OpenedFileUrls opened;
    const QList<ShownRow> before = lists.rows(list.list);
    const ShownRow& began = before[1];
    const QPoint point = clickPoint(began).toPoint();

    QTest::mouseClick(lists.window(), Qt::LeftButton, {}, point);
    lists.settle();
    // Whatever the click did, another file's row comes under the pointer: the page scrolls by
    // the height of a row, as a scroll wheel or a list that grew above it would.
    if (lists.fileAt(list.list, point) == began.path || lists.fileAt(list.list, point).isEmpty()) {
        // Rows the list made beyond its edges count too: one of them comes into view.
        const QList<ShownRow> now =
            rowsUnder(lists.host.item(list.list), QRectF(-1e6, -1e6, 2e6, 2e6));
        const auto at = std::find_if(now.begin(), now.end(),
                                     [&](const ShownRow& row) { return row.path == began.path; });
        ASSERT_NE(at, now.end());
        const auto below = std::find_if(at + 1, now.end(), [&](const ShownRow& row) {
            return qAbs(row.rect.left() - at->rect.left()) < 1 && row.rect.top() > at->rect.top();
        });
        ASSERT_NE(below, now.end()) << "no file below " << began.path.toStdString();
        QQuickItem* flickable = flickableAround(at->item);
        ASSERT_NE(flickable, nullptr);
        flickable->setProperty("contentY", flickable->property("contentY").toReal() +
                                               below->rect.top() - at->rect.top());
        lists.settle();
    }
    const QString under = lists.fileAt(list.list, point);
    ASSERT_FALSE(under.isEmpty());
    ASSERT_NE(under.toStdString(), began.path.toStdString());

    // The second click of the pair, within the double-click interval of the first.
    opened.paths.clear();
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(lists.window(), Qt::LeftButton, {}, point);
    lists.settle();
    EXPECT_EQ(opened.paths.join(QStringLiteral(" | ")).toStdString(), began.path.toStdString())
        << "the second click came down on " << under.toStdString();
}

// The keyboard on the third file of a list: a file above it leaves the folder, and the keyboard
// stays on its file with nothing told to a screen reader; then its own file leaves, and the
// keyboard moves to the file that took its place, which the reader hears.
using FileListKeyboard = FileListRows;

TEST_P(FileListKeyboard, StaysOnItsFileAsFilesComeAndGo) {
    const FileListCase& list = GetParam();
    AccessibilityRecorder accessibility;
    const QList<ShownRow> shown = lists.rows(list.list);
    const QString above = shown[0].path;
    const ShownRow target = shown[2];
    ASSERT_NO_FATAL_FAILURE(enterRow(lists, list, target));

    accessibility.events.clear();
    lists.remove(above);
    const auto listed = [&](const QString& path) {
        const QList<ShownRow> rows =
            rowsUnder(lists.host.item(list.list), QRectF(-1e6, -1e6, 2e6, 2e6));
        return std::any_of(rows.begin(), rows.end(),
                           [&](const ShownRow& row) { return row.path == path; });
    };
    ASSERT_TRUE(lists.waitFor([&] { return !listed(above); })) << "the file did not leave";
    EXPECT_EQ(lists.keyboardFile().toStdString(), target.path.toStdString());
    EXPECT_EQ(accessibility.told().join(QStringLiteral(" | ")).toStdString(), "")
        << "the reader heard of a file the keyboard was already on";

    // The file after it in the list takes its place.
    const QList<ShownRow> now = rowsUnder(lists.host.item(list.list), QRectF(-1e6, -1e6, 2e6, 2e6));
    const auto at = std::find_if(now.begin(), now.end(),
                                 [&](const ShownRow& row) { return row.path == target.path; });
    ASSERT_NE(at, now.end());
    ASSERT_NE(at + 1, now.end());
    const QString successor = (at + 1)->path;
    accessibility.events.clear();
    lists.remove(target.path);
    ASSERT_TRUE(lists.waitFor([&] { return !listed(target.path); })) << "the file did not leave";
    EXPECT_EQ(lists.keyboardFile().toStdString(), successor.toStdString());
    // The reader hears the file the keyboard lands on, and nothing on the way: not the list.
    const QStringList told = accessibility.told();
    QStringList focused;
    for (const QString& line : told)
        if (line.startsWith(QStringLiteral("focus ")))
            focused << line;
    ASSERT_FALSE(focused.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
    QAccessibleInterface* element =
        QAccessible::queryAccessibleInterface(lists.window()->activeFocusItem());
    const QString keyboardElement = element ? element->text(QAccessible::Name) : QString();
    for (const QString& line : focused)
        EXPECT_TRUE(line.contains(QFileInfo(successor).fileName()) ||
                    line == QStringLiteral("focus ") + keyboardElement)
            << told.join(QStringLiteral(" | ")).toStdString();
}

// Files leave and keys come before the list draws its next frame (a scan and a Trash elsewhere
// land between two frames, keys typed ahead): the keys act on the file the keyboard is on as the
// library stands now, never on a row that has left nor on the row the list's old count of rows
// points to.
struct QuickChange {
    const char* name;
    // The rows (as shown at first, the keyboard on the third) that leave, one change after another.
    std::vector<int> leaving;
    // The keys pressed then; Qt::Key_unknown stands for the key that moves to the list's next file.
    std::vector<Qt::Key> keys;
    // The row (as shown at first) the last key must act on: open it, or show its menu.
    int actedOn;
};

const QuickChange kQuickChanges[] = {
    {.name = "AboveThenBelowThenReturn", .leaving = {0, 3}, .keys = {Qt::Key_Return}, .actedOn = 2},
    {.name = "AboveThenBelowThenMenu", .leaving = {0, 3}, .keys = {Qt::Key_Menu}, .actedOn = 2},
    {.name = "AboveThenItsOwnThenReturn",
     .leaving = {0, 2},
     .keys = {Qt::Key_Return},
     .actedOn = 3},
    {.name = "AboveThenNextThenReturn",
     .leaving = {0},
     .keys = {Qt::Key_unknown, Qt::Key_Return},
     .actedOn = 3},
};

void PrintTo(const QuickChange& change, std::ostream* out) {
    *out << change.name;
}

using QuickChangeCase = std::tuple<FileListCase, QuickChange>;

// The lists that hold the keyboard themselves and move their current row; a list whose rows
// take the keyboard (Home, Evidence, Connections) hands it on as its rows leave, at once.
std::vector<QuickChangeCase> quickChangeCases() {
    std::vector<QuickChangeCase> cases;
    for (const FileListCase& list : kFileLists)
        if (!list.enter)
            for (const QuickChange& change : kQuickChanges)
                cases.emplace_back(list, change);
    return cases;
}

class FileListQuickChange : public ::testing::TestWithParam<QuickChangeCase> {
protected:
    FileLists lists;
};

TEST_P(FileListQuickChange, KeysActOnTheKeyboardsFileBeforeTheListRedraws) {
    const auto& [list, change] = GetParam();
    ASSERT_NO_FATAL_FAILURE(showList(lists, list));
    OpenedFileUrls opened;
    // The rows the list has made, in view or not: a change reaches the fourth.
    const QList<ShownRow> shown =
        rowsUnder(lists.host.item(list.list), QRectF(-1e6, -1e6, 2e6, 2e6));
    ASSERT_GE(shown.size(), 4);
    ASSERT_NO_FATAL_FAILURE(enterRow(lists, list, shown[2]));

    int frames = 0;
    QObject::connect(
        lists.window(), &QQuickWindow::beforeSynchronizing, lists.window(), [&] { ++frames; },
        Qt::DirectConnection);
    for (const int row : change.leaving)
        lists.removeBeforeNextFrame({shown[row].path});
    ASSERT_EQ(frames, 0) << "the list drew a frame before the keys came";
    for (const Qt::Key key : change.keys)
        QTest::keyClick(lists.window(), key == Qt::Key_unknown ? list.nextKey : key);
    lists.settle();

    const std::string wanted = shown[change.actedOn].path.toStdString();
    if (change.keys.back() == Qt::Key_Menu) {
        EXPECT_EQ(lists.filesOfOpenMenus().join(QStringLiteral(" | ")).toStdString(), wanted);
    } else {
        EXPECT_EQ(opened.paths.join(QStringLiteral(" | ")).toStdString(), wanted);
        EXPECT_EQ(lists.keyboardFile().toStdString(), wanted);
    }
}

const auto fileListCaseName = [](const auto& testCase) { return std::string(testCase.param.name); };
INSTANTIATE_TEST_SUITE_P(EveryList, FileListDoubleClick, ::testing::ValuesIn(kFileLists),
                         fileListCaseName);
INSTANTIATE_TEST_SUITE_P(Comparisons, FileListDoubleClick, ::testing::ValuesIn(kFileComparisons),
                         fileListCaseName);
INSTANTIATE_TEST_SUITE_P(EveryList, FileListKeyboard, ::testing::ValuesIn(kFileLists),
                         fileListCaseName);
INSTANTIATE_TEST_SUITE_P(EveryList, FileListQuickChange, ::testing::ValuesIn(quickChangeCases()),
                         [](const auto& testCase) {
                             return std::string(std::get<0>(testCase.param).name) + "_" +
                                    std::get<1>(testCase.param).name;
                         });

} // namespace
} // namespace tamrel::test

#include "FileListRowsTest.moc"
