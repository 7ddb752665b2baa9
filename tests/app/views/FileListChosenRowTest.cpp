// A click or a double-click on a file of a list moves nothing under the pointer and makes that
// file the keyboard's: a second double-click at the same spot opens the same file, the Menu key
// and Return act on the file clicked, its ring shows, the details beside the list name it, and
// the arrows go on from it without ever leaving the list at its ends, also after a menu.

#include "views/FileListsFixture.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <tuple>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class ChosenRowOpenedFiles : public QObject {
    Q_OBJECT
public:
    ChosenRowOpenedFiles() {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened");
    }
    ~ChosenRowOpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

const QRectF kEverywhere(-1e6, -1e6, 2e6, 2e6);

// The part of the window where `list` shows its rows.
QRectF shownPart(const FileLists& lists, const FileListCase& list) {
    QQuickItem* item = lists.host.item(list.list);
    if (!item)
        return {};
    return item->mapRectToScene(item->boundingRect()).intersected(lists.windowRect());
}

// The file whose row is under `point`, where the list shows it: also a row the list's edge cuts.
QString fileUnder(const FileLists& lists, const FileListCase& list, QPointF point) {
    if (!shownPart(lists, list).contains(point))
        return {};
    for (const ShownRow& row : rowsUnder(lists.host.item(list.list), kEverywhere))
        if (row.rect.contains(point))
            return row.path;
    return {};
}

// Where every file the list has made a row for lies in the window.
std::map<QString, QRectF> placesOf(const FileLists& lists, const FileListCase& list) {
    std::map<QString, QRectF> places;
    for (const ShownRow& row : rowsUnder(lists.host.item(list.list), kEverywhere))
        places[row.path] = row.rect;
    return places;
}

// Two clicks at `point` within the desktop's double-click interval.
void doubleClick(FileLists& lists, QPoint point) {
    QTest::mouseClick(lists.window(), Qt::LeftButton, {}, point);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(lists.window(), Qt::LeftButton, {}, point);
}

// Waits until what a click on a file started has shown: the file's details, where the page has
// them and the file is chosen.
void settleAfterClick(FileLists& lists, const FileListCase& list) {
    lists.settle();
    if (list.details && lists.models.model->selectedFile()) {
        EXPECT_TRUE(lists.waitFor([&] { return lists.host.shows(list.details); }))
            << "the details of the file did not show";
    }
    lists.settle();
}

// Whether a focus ring shows over the middle of `row`.
bool ringShownOn(QQuickItem* root, const QRectF& row) {
    if (!root->isVisible() || root->opacity() <= 0)
        return false;
    if (root->objectName() == QLatin1String("focus-ring") &&
        root->mapRectToScene(root->boundingRect()).contains(row.center()))
        return true;
    const QList<QQuickItem*> children = root->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return ringShownOn(child, row); });
}

// Whether the keyboard is on the list: on an item of it.
bool keyboardInList(const FileLists& lists, const FileListCase& list) {
    QQuickItem* item = lists.host.item(list.list);
    for (QQuickItem* at = lists.window()->activeFocusItem(); at; at = at->parentItem())
        if (at == item)
            return true;
    return false;
}

std::string describe(const QRectF& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Where the user double-clicks: the second file of the list, or a file the list's edge cuts in
// half, which a list scrolling its current row into view would move.
enum class Spot { SecondFile, CutByTheEdge };

void PrintTo(Spot spot, std::ostream* out) {
    *out << (spot == Spot::SecondFile ? "SecondFile" : "CutByTheEdge");
}

// The page as a large window shows it, and as a small screen at a large text scale does
// (1366×768 at 150 %, beside the sidebar), where the details leave the fewest columns.
enum class PageSize { Large, Small };

QSizeF sizeOf(PageSize size) {
    return size == PageSize::Large ? QSizeF(1000, 900) : QSizeF(690, 700);
}

using SameSpotCase = std::tuple<FileListCase, Spot, PageSize>;

class FileListSameSpot : public ::testing::TestWithParam<SameSpotCase> {
protected:
    FileLists lists;

    // The row to double-click and the point on it, after scrolling the list so that its edge
    // cuts the row where the spot asks for that.
    std::optional<std::pair<ShownRow, QPoint>> spotOn(const FileListCase& list, Spot spot) {
        if (spot == Spot::SecondFile) {
            const ShownRow row = lists.rows(list.list).at(1);
            return std::make_pair(row, clickPointOf(list, row).toPoint());
        }
        const QRectF shown = shownPart(lists, list);
        const QList<ShownRow> made = rowsUnder(lists.host.item(list.list), kEverywhere);
        // The first row below the edge that the list can scroll up to it: the edge goes through
        // its middle.
        QString path;
        for (const ShownRow& row : made) {
            QQuickItem* flickable = flickableAround(row.item);
            if (!flickable || row.rect.center().y() <= shown.bottom() ||
                row.rect.height() >= shown.height() / 2)
                continue;
            const auto number = [&](const char* name) {
                return flickable->property(name).toReal();
            };
            // In whole pixels, where a list comes to rest.
            const qreal wanted =
                std::round(number("contentY") + row.rect.center().y() - shown.bottom());
            const qreal farthest = number("originY") + number("contentHeight") +
                                   number("bottomMargin") - flickable->height();
            if (wanted > farthest)
                continue;
            flickable->setProperty("contentY", wanted);
            path = row.path;
            break;
        }
        if (path.isEmpty())
            return std::nullopt;
        lists.settle();
        for (const ShownRow& row : rowsUnder(lists.host.item(list.list), kEverywhere)) {
            if (row.path != path)
                continue;
            const QPointF middle = clickPointOf(list, row);
            const QRectF visible = row.rect.intersected(shownPart(lists, list));
            if (visible.height() < 8)
                return std::nullopt;
            return std::make_pair(
                row, QPointF(middle.x(), visible.top() + visible.height() / 2).toPoint());
        }
        return std::nullopt;
    }
};

// A double-click opens a file and shows its details; a second double-click at the same spot
// opens the same file again: nothing the first one did moved a file under the pointer.
TEST_P(FileListSameSpot, ASecondDoubleClickThereOpensTheSameFile) {
    const auto& [list, spot, size] = GetParam();
    ASSERT_NO_FATAL_FAILURE(showList(lists, list, sizeOf(size)));
    ChosenRowOpenedFiles opened;
    const auto chosen = spotOn(list, spot);
    ASSERT_TRUE(chosen) << "no file the list's edge can cut";
    const auto& [row, point] = *chosen;
    ASSERT_EQ(fileUnder(lists, list, point).toStdString(), row.path.toStdString());
    const std::map<QString, QRectF> before = placesOf(lists, list);

    doubleClick(lists, point);
    ASSERT_NO_FATAL_FAILURE(settleAfterClick(lists, list));
    EXPECT_EQ(fileUnder(lists, list, point).toStdString(), row.path.toStdString())
        << "another file came under the pointer";
    const std::map<QString, QRectF> after = placesOf(lists, list);
    for (const auto& [path, place] : before) {
        const auto now = after.find(path);
        if (now != after.end()) {
            EXPECT_TRUE(now->second == place) << fileName(path).toStdString() << " moved from "
                                              << describe(place) << " to " << describe(now->second);
        }
    }

    doubleClick(lists, point);
    ASSERT_NO_FATAL_FAILURE(settleAfterClick(lists, list));
    EXPECT_EQ(opened.paths.join(QStringLiteral(" | ")).toStdString(),
              (row.path + QStringLiteral(" | ") + row.path).toStdString());
}

class FileListChosenRow : public ::testing::TestWithParam<FileListCase> {
protected:
    FileLists lists;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(showList(lists, GetParam())); }

    void click(const ShownRow& row) {
        QTest::mouseClick(lists.window(), Qt::LeftButton, {},
                          clickPointOf(GetParam(), row).toPoint());
        ASSERT_NO_FATAL_FAILURE(settleAfterClick(lists, GetParam()));
    }
    void key(Qt::Key key) {
        QTest::keyClick(lists.window(), key);
        lists.settle();
    }
    // The file the keyboard is on, which must be in the list.
    QString keyboardFile() {
        EXPECT_TRUE(keyboardInList(lists, GetParam()))
            << "the keyboard left the list for "
            << (lists.window()->activeFocusItem()
                    ? lists.window()->activeFocusItem()->objectName().toStdString()
                    : std::string("nothing"));
        return lists.keyboardFile();
    }
};

// The keyboard is on the list's first file; a click on the second makes the second the
// keyboard's: its ring shows, the Menu key opens its menu, Return opens it, the details name it,
// and the next arrow goes on from it, which a reader hears.
TEST_P(FileListChosenRow, AClickedFileIsTheOneTheKeysActOn) {
    const FileListCase& list = GetParam();
    ChosenRowOpenedFiles opened;
    AccessibilityRecorder reader;
    const QList<ShownRow> shown = lists.rows(list.list);
    ASSERT_GE(shown.size(), 3);
    ASSERT_NO_FATAL_FAILURE(enterRow(lists, list, shown[0]));

    reader.events.clear();
    ASSERT_NO_FATAL_FAILURE(click(shown[1]));
    const QString clicked = shown[1].path;
    EXPECT_EQ(keyboardFile().toStdString(), clicked.toStdString());
    // A reader hears of the file clicked, of no other on the way.
    for (const QString& line : reader.told()) {
        if (line.startsWith(QStringLiteral("focus ")) && line.contains(QStringLiteral("note-"))) {
            EXPECT_TRUE(line.contains(fileName(clicked))) << line.toStdString();
        }
    }
    EXPECT_TRUE(ringShownOn(lists.window()->contentItem(), shown[1].rect))
        << "no ring shows where the keyboard is";
    if (lists.models.model->selectedFile()) {
        EXPECT_EQ(lists.models.model->selectedFile()->path, clicked.toStdString())
            << "the details name another file";
    }

    key(Qt::Key_Menu);
    EXPECT_EQ(lists.filesOfOpenMenus().join(QStringLiteral(" | ")).toStdString(),
              clicked.toStdString());
    key(Qt::Key_Escape);
    ASSERT_TRUE(lists.waitFor([&] { return lists.filesOfOpenMenus().isEmpty(); }));
    EXPECT_EQ(keyboardFile().toStdString(), clicked.toStdString()) << "after the menu";

    if (list.returnOpens) {
        key(Qt::Key_Return);
        EXPECT_EQ(opened.paths.join(QStringLiteral(" | ")).toStdString(), clicked.toStdString());
    }

    reader.events.clear();
    key(list.nextKey);
    const QString next = keyboardFile();
    EXPECT_EQ(next.toStdString(), shown[2].path.toStdString());
    const QStringList told = reader.told();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [&](const QString& line) {
                                return line.startsWith(QStringLiteral("focus ")) &&
                                       line.contains(fileName(next));
                            }))
        << "a reader heard " << told.join(QStringLiteral(" | ")).toStdString();
    if (list.details && lists.models.model->selectedFile()) {
        EXPECT_EQ(lists.models.model->selectedFile()->path, next.toStdString())
            << "the details name another file than the keyboard";
    }
}

// At the list's first file, the keys back stay on it; at its last, the keys on stay on that:
// the keyboard never leaves the list for nothing, also after the file's menu was open.
TEST_P(FileListChosenRow, TheArrowsKeepToTheListAtItsEnds) {
    const FileListCase& list = GetParam();
    const QList<ShownRow> shown = lists.rows(list.list);
    ASSERT_GE(shown.size(), 3);
    ASSERT_NO_FATAL_FAILURE(click(shown[0]));
    const QString first = shown[0].path;
    ASSERT_EQ(keyboardFile().toStdString(), first.toStdString());

    for (const Qt::Key back : {list.previousKey, Qt::Key_Up, Qt::Key_Home}) {
        key(back);
        EXPECT_EQ(keyboardFile().toStdString(), first.toStdString())
            << QKeySequence(back).toString().toStdString() << " at the first file";
    }
    key(Qt::Key_Menu);
    ASSERT_FALSE(lists.filesOfOpenMenus().isEmpty());
    key(Qt::Key_Escape);
    ASSERT_TRUE(lists.waitFor([&] { return lists.filesOfOpenMenus().isEmpty(); }));
    for (const Qt::Key back : {list.previousKey, Qt::Key_Up}) {
        key(back);
        EXPECT_EQ(keyboardFile().toStdString(), first.toStdString())
            << QKeySequence(back).toString().toStdString() << " after the menu";
    }

    key(list.nextKey);
    EXPECT_EQ(keyboardFile().toStdString(), shown[1].path.toStdString());
    key(Qt::Key_End);
    const QString last = keyboardFile();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_NE(last.toStdString(), shown[1].path.toStdString()) << "End went nowhere";
    for (const Qt::Key on : {list.nextKey, Qt::Key_Down, Qt::Key_End}) {
        key(on);
        EXPECT_EQ(keyboardFile().toStdString(), last.toStdString())
            << QKeySequence(on).toString().toStdString() << " at the last file";
    }
    key(Qt::Key_Menu);
    ASSERT_FALSE(lists.filesOfOpenMenus().isEmpty());
    key(Qt::Key_Escape);
    ASSERT_TRUE(lists.waitFor([&] { return lists.filesOfOpenMenus().isEmpty(); }));
    key(Qt::Key_Down);
    EXPECT_EQ(keyboardFile().toStdString(), last.toStdString()) << "Down after the menu";
}

// A look-alike photo's path is text a person may select, as wide as its text: a click on it
// selects nothing of another photo and makes its photo the keyboard's, and beside it, on the
// same line, a double-click opens the photo as anywhere else on it.
TEST(SimilarPhotoPath, IsPartOfItsPhotoForTheKeysAndBesideItForTheClicks) {
    const FileListCase& list = kFileComparisons[1];
    ASSERT_EQ(std::string_view(list.name), "SimilarPhotos");
    FileLists lists;
    ASSERT_NO_FATAL_FAILURE(showList(lists, list));
    ChosenRowOpenedFiles opened;
    const QList<ShownRow> shown = lists.rows(list.list);
    ASSERT_GE(shown.size(), 3);
    ASSERT_NO_FATAL_FAILURE(enterRow(lists, list, shown[0]));

    auto* path = qobject_cast<QQuickItem*>(
        QmlHarness::find(shown[1].item, QStringLiteral("similar-photo-path")));
    ASSERT_NE(path, nullptr);
    const QPointF onText = path->mapToScene(QPointF(4, path->height() / 2));
    QTest::mouseClick(lists.window(), Qt::LeftButton, {}, onText.toPoint());
    lists.settle();
    EXPECT_EQ(lists.keyboardFile().toStdString(), shown[1].path.toStdString())
        << "a click on the photo's path left the keyboard on another photo";
    QTest::keyClick(lists.window(), Qt::Key_Menu);
    lists.settle();
    EXPECT_EQ(lists.filesOfOpenMenus().join(QStringLiteral(" | ")).toStdString(),
              shown[1].path.toStdString());
    QTest::keyClick(lists.window(), Qt::Key_Escape);
    ASSERT_TRUE(lists.waitFor([&] { return lists.filesOfOpenMenus().isEmpty(); }));

    const QPointF besideText = path->mapToScene(QPointF(path->width() + 24, path->height() / 2));
    ASSERT_LT(besideText.x(), shown[1].rect.right());
    doubleClick(lists, besideText.toPoint());
    lists.settle();
    EXPECT_EQ(opened.paths.join(QStringLiteral(" | ")).toStdString(), shown[1].path.toStdString())
        << "a double-click beside the path did not open its photo";
}

std::vector<FileListCase> everyListOfFiles() {
    std::vector<FileListCase> cases(std::begin(kFileLists), std::end(kFileLists));
    cases.insert(cases.end(), std::begin(kFileComparisons), std::end(kFileComparisons));
    return cases;
}

// Whether the page of `list` at `size` shows three of its files and, for a cut row, an edge of
// its own: Home's four recent files always show whole; a small page shows a single row of the
// downloads' tiles and two passages, and the downloads' list then scrolls with the page.
bool shownWith(const FileListCase& list, Spot spot, PageSize size) {
    const std::string_view name = list.name;
    if (name == "HomeRecentlyAdded" && spot == Spot::CutByTheEdge)
        return false;
    if (size == PageSize::Large)
        return true;
    if (name == "HomeRecentlyAdded" || name == "DownloadsGrid" || name == "Evidence")
        return false;
    return name != "DownloadsList" || spot == Spot::SecondFile;
}

std::vector<SameSpotCase> sameSpotCases() {
    std::vector<SameSpotCase> cases;
    for (const FileListCase& list : everyListOfFiles())
        for (const Spot spot : {Spot::SecondFile, Spot::CutByTheEdge})
            for (const PageSize size : {PageSize::Large, PageSize::Small})
                if (shownWith(list, spot, size))
                    cases.emplace_back(list, spot, size);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryList, FileListSameSpot, ::testing::ValuesIn(sameSpotCases()),
                         [](const auto& testCase) {
                             std::ostringstream spot;
                             PrintTo(std::get<1>(testCase.param), &spot);
                             return std::string(std::get<0>(testCase.param).name) + "_" +
                                    spot.str() +
                                    (std::get<2>(testCase.param) == PageSize::Small ? "_Small"
                                                                                    : "");
                         });
INSTANTIATE_TEST_SUITE_P(EveryList, FileListChosenRow, ::testing::ValuesIn(everyListOfFiles()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test

#include "FileListChosenRowTest.moc"
