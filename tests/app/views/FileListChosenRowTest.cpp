// A click or a double-click on a file of a list moves nothing under the pointer: a second
// double-click at the same spot opens the same file.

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

using SameSpotCase = std::tuple<FileListCase, Spot>;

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
    const auto& [list, spot] = GetParam();
    ASSERT_NO_FATAL_FAILURE(showList(lists, list));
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

std::vector<FileListCase> everyListOfFiles() {
    std::vector<FileListCase> cases(std::begin(kFileLists), std::end(kFileLists));
    cases.insert(cases.end(), std::begin(kFileComparisons), std::end(kFileComparisons));
    return cases;
}

std::vector<SameSpotCase> sameSpotCases() {
    std::vector<SameSpotCase> cases;
    for (const FileListCase& list : everyListOfFiles())
        for (const Spot spot : {Spot::SecondFile, Spot::CutByTheEdge})
            // Home's four recent files always show whole.
            if (spot == Spot::SecondFile || std::string_view(list.name) != "HomeRecentlyAdded")
                cases.emplace_back(list, spot);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryList, FileListSameSpot, ::testing::ValuesIn(sameSpotCases()),
                         [](const auto& testCase) {
                             std::ostringstream spot;
                             PrintTo(std::get<1>(testCase.param), &spot);
                             return std::string(std::get<0>(testCase.param).name) + "_" +
                                    spot.str();
                         });

} // namespace
} // namespace tamrel::test

#include "FileListChosenRowTest.moc"
