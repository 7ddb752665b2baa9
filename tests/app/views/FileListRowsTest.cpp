// Every list of files keeps to the file the user chose. A double-click opens the file its first
// click landed on, whatever moved under the pointer before the second click (the first click
// selects, the list rebuilds or reflows, the page scrolls). The keyboard's row follows its file as
// other files come and go, and a screen reader hears nothing then; when its own file goes, the
// keyboard moves to the file that takes its place, and the reader hears that file.

#include "model/AppProjects.h"
#include "model/MainThread.h"
#include "scaffold/TaskServices.h"
#include "screens/downloads/DownloadsController.h"
#include "screens/duplicates/DuplicatesController.h"
#include "screens/library/LibraryController.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/time.h>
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

constexpr int kListedFileCount = 30;
constexpr const char* kListedWords = "harbour notes";

// A file shown in a list: its row, found by the file's path.
struct ShownRow {
    QString path;
    QQuickItem* item = nullptr;
    QRectF rect; // in the window
};

// The outermost visible items under `root` that stand for a file (they have a `path`), in the
// order they are drawn, top to bottom, then left to right.
void collectRows(QQuickItem* root, QList<ShownRow>& rows) {
    if (!root->isVisible() || root->opacity() <= 0)
        return;
    const QVariant path = root->property("path");
    if (path.typeId() == QMetaType::QString && !path.toString().isEmpty() && root->width() > 0 &&
        root->height() > 0) {
        rows.append({path.toString(), root, root->mapRectToScene(root->boundingRect())});
        return;
    }
    for (QQuickItem* child : root->childItems())
        collectRows(child, rows);
}

QList<ShownRow> rowsUnder(QQuickItem* root, const QRectF& within) {
    QList<ShownRow> rows;
    if (root)
        collectRows(root, rows);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const ShownRow& row) { return !within.contains(row.rect); }),
               rows.end());
    std::sort(rows.begin(), rows.end(), [](const ShownRow& a, const ShownRow& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top()
                                            : a.rect.left() < b.rect.left();
    });
    return rows;
}

QQuickItem* flickableAround(QQuickItem* item) {
    for (QQuickItem* up = item ? item->parentItem() : nullptr; up; up = up->parentItem())
        if (up->inherits("QQuickFlickable"))
            return up;
    return nullptr;
}

// Thirty notes of the same words, each a download from one site, in a connected folder; a page
// of the application over them.
struct FileLists {
    ModelHarness models;
    std::string docs;
    std::vector<QString> paths; // oldest first
    ScreenHost host;
    QQuickItem* page = nullptr;

    FileLists() {
        docs = models.connect({"Docs"}).front();
        models.open();
        models.settle();
        for (int i = 0; i < kListedFileCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "note-%02d.txt", i);
            const std::string path =
                models.home.createFile(std::string("Docs/") + name, kListedWords);
            // On disk as in the library: a comparison of copies checks the file is unchanged.
            const timeval times[2] = {{1000 + i, 0}, {1000 + i, 0}};
            ::utimes(path.c_str(), times);
            FileRecord made = record(docs, name, 1000 + i, kListedWords);
            made.size = static_cast<std::int64_t>(std::string_view(kListedWords).size());
            made.sourceURL = std::string("https://github.com/tamrel/") + name;
            models.store().upsert(made);
            paths.push_back(QString::fromStdString(made.path));
        }
        models.model->refresh();
        models.settle();
        host.attach(*models.model);
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
    }

    bool load(const char* file, QSizeF size) {
        page = host.load(QString::fromUtf8(file), size, true);
        if (!page || !host.show(true))
            return false;
        settle();
        return true;
    }
    // Runs the model's work and the window's events until both are quiet.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            models.settle();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(1);
        }
    }
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor([&] {
            settle();
            return condition();
        });
    }

    QQuickWindow* window() const { return host.window.get(); }
    QRectF windowRect() const { return QRectF(QPointF(0, 0), window()->size()); }
    QList<ShownRow> rows(const char* list) const {
        return rowsUnder(host.item(list), windowRect());
    }
    // The file whose row is under `point` in `list`, empty when none is.
    QString fileAt(const char* list, QPointF point) const {
        for (const ShownRow& row : rows(list))
            if (row.rect.contains(point))
                return row.path;
        return {};
    }

    // Takes `path` out of the folder and the library, as a shell and the next scan do.
    void remove(const QString& path) {
        std::filesystem::remove(path.toStdString());
        models.store().remove({path.toStdString()});
        models.model->refresh();
        settle();
    }

    // Takes `paths` out of the folder and the library as `remove` does, running the model's work
    // and what it posts but never the window's timers: no frame comes, so the list has not laid
    // its rows out again since.
    void removeBeforeNextFrame(const QStringList& leaving) {
        std::vector<std::string> gone;
        for (const QString& path : leaving) {
            std::filesystem::remove(path.toStdString());
            gone.push_back(path.toStdString());
        }
        models.store().remove(gone);
        models.model->refresh();
        for (int idle = 0; idle < 3;) {
            runMainThreadWork();
            QCoreApplication::sendPostedEvents();
            if (models.executor->runFirst())
                idle = 0;
            else
                ++idle;
        }
    }

    // The files whose menus are open.
    QStringList filesOfOpenMenus() const {
        QStringList files;
        addFilesOfOpenMenus(window()->contentItem(), files);
        return files;
    }

    // The file the keyboard is on: its row, or a list's current row when the list holds it.
    QString keyboardFile() const {
        QQuickItem* focused = window()->activeFocusItem();
        if (focused && focused->inherits("QQuickItemView")) {
            auto* current = focused->property("currentItem").value<QQuickItem*>();
            return current ? current->property("path").toString() : QString();
        }
        for (QQuickItem* up = focused; up; up = up->parentItem()) {
            const QVariant path = up->property("path");
            if (path.typeId() == QMetaType::QString && !path.toString().isEmpty())
                return path.toString();
        }
        return {};
    }

private:
    static void addFilesOfOpenMenus(QObject* root, QStringList& files) {
        if (root->objectName() == QLatin1String("file-context-menu") &&
            root->property("opened").toBool()) {
            const QString path = root->property("path").toString();
            if (!files.contains(path))
                files << path;
        }
        for (QObject* child : root->children())
            addFilesOfOpenMenus(child, files);
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                if (child->parent() != root)
                    addFilesOfOpenMenus(child, files);
    }
};

// A list of files on one of the application's pages.
struct FileListCase {
    const char* name;
    const char* page;
    // The item holding the list's rows.
    const char* list;
    // Makes what the list shows before the page comes (a project of links).
    std::function<void(FileLists&)> prepare = {};
    // Brings the rows once the page is shown (a layout, a search, a comparison).
    std::function<void(FileLists&)> show = {};
    // The part of a row a click lands on, by name; none: the row's middle.
    const char* clickOn = nullptr;
    // Puts the keyboard on a row; none: the list takes it and `nextKey` reaches the row.
    std::function<void(FileLists&, const ShownRow&)> enter = {};
    Qt::Key nextKey = Qt::Key_Down;
};

void PrintTo(const FileListCase& list, std::ostream* out) {
    *out << list.name;
}

LibraryController* libraryOf(FileLists& lists) {
    return qobject_cast<LibraryController*>(lists.host.find("library-controller"));
}

std::function<void(FileLists&)> libraryLayout(LibraryController::Layout layout) {
    return [layout](FileLists& lists) {
        LibraryController* library = libraryOf(lists);
        ASSERT_NE(library, nullptr);
        library->setLayout(layout);
        lists.settle();
    };
}

void downloadsList(FileLists& lists) {
    auto* downloads = qobject_cast<DownloadsController*>(lists.host.find("downloads-controller"));
    ASSERT_NE(downloads, nullptr);
    downloads->setLayout(DownloadsController::List);
    lists.settle();
}

void findCopies(FileLists& lists) {
    lists.host.click("duplicates-find");
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("duplicate-group-title"); }));
}

void findLookAlikes(FileLists& lists) {
    auto* duplicates =
        qobject_cast<DuplicatesController*>(lists.host.find("duplicates-controller"));
    ASSERT_NE(duplicates, nullptr);
    SimilarPhotoReport answer;
    std::vector<FileRecord> files;
    for (const auto& record : *lists.models.model->files())
        files.push_back(record.toFileRecord());
    answer.groups = {SimilarPhotoGroup{files}};
    answer.analyzed = kListedFileCount;
    duplicates->useScanning(
        {lists.models.clock, lists.models.executor},
        [answer](const std::vector<FileRecord>&, const std::vector<std::string>&,
                 const SimilarPhotoProgressHandler&, std::stop_token) { return answer; });
    lists.host.click("duplicate-comparison-similar");
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("find-similar-photos"); }));
    lists.host.click("find-similar-photos");
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("similar-photo"); }));
}

void askForEvidence(FileLists& lists) {
    QQuickItem* field = lists.host.item("brain-question");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus(Qt::TabFocusReason);
    for (const char key : std::string_view("harbour"))
        QTest::keyClick(lists.window(), key);
    QTest::keyClick(lists.window(), Qt::Key_Return);
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("brain-results"); }));
}

void linkIntoAProject(FileLists& lists) {
    AppProjects& projects = *lists.models.model->projects();
    const auto id = projects.createSpace(QStringLiteral("Harbour"));
    ASSERT_TRUE(id);
    const LibraryList& library = *lists.models.model->files();
    std::vector<LibraryRecord> files(library.begin(), library.end());
    projects.addToSpace(files, projects.spaces().front());
    lists.settle();
}

// The keyboard reaches a row's control by Tab, as a person does: the row's own element or the
// named control in it.
std::function<void(FileLists&, const ShownRow&)> focusInRow(const char* control) {
    return [control](FileLists& lists, const ShownRow& row) {
        QQuickItem* target =
            control
                ? qobject_cast<QQuickItem*>(QmlHarness::find(row.item, QString::fromUtf8(control)))
                : row.item;
        ASSERT_NE(target, nullptr) << (control ? control : "the row");
        target->forceActiveFocus(Qt::TabFocusReason);
        lists.settle();
    };
}

// The lists whose files leave as they leave the library. The comparisons of copies and of photos
// are made again by hand: a library change clears them.
const FileListCase kFileLists[] = {
    {.name = "LibraryGrid",
     .page = "screens/library/LibraryPage.qml",
     .list = "library-grid",
     .show = libraryLayout(LibraryController::Grid),
     .nextKey = Qt::Key_Right},
    {.name = "LibraryTable",
     .page = "screens/library/LibraryPage.qml",
     .list = "library-table-rows",
     .show = libraryLayout(LibraryController::List)},
    {.name = "LibraryColumns",
     .page = "screens/library/LibraryPage.qml",
     .list = "library-folder-files",
     .show = libraryLayout(LibraryController::Columns)},
    {.name = "HomeRecentlyAdded",
     .page = "screens/home/HomePage.qml",
     .list = "home-recent",
     .enter = focusInRow(nullptr)},
    {.name = "DownloadsGrid",
     .page = "screens/downloads/DownloadsPage.qml",
     .list = "downloads-grid",
     .nextKey = Qt::Key_Right},
    {.name = "DownloadsList",
     .page = "screens/downloads/DownloadsPage.qml",
     .list = "downloads-list",
     .show = downloadsList},
    {.name = "Timeline", .page = "screens/timeline/TimelinePage.qml", .list = "timeline-list"},
    {.name = "ProjectFiles",
     .page = "screens/projects/ProjectsPage.qml",
     .list = "project-files",
     .prepare = linkIntoAProject},
    {.name = "Evidence",
     .page = "screens/evidence/EvidencePage.qml",
     .list = "brain-scroller",
     .show = askForEvidence,
     .clickOn = "brain-citation-name",
     .enter = focusInRow("brain-excerpt")},
    {.name = "Connections",
     .page = "screens/connections/ConnectionsPage.qml",
     .list = "connections-scroller",
     .enter = focusInRow("connections-link-row")},
};

const FileListCase kFileComparisons[] = {
    {.name = "Duplicates",
     .page = "screens/duplicates/DuplicatesPage.qml",
     .list = "duplicates-scroller",
     .show = findCopies},
    {.name = "SimilarPhotos",
     .page = "screens/duplicates/DuplicatesPage.qml",
     .list = "duplicates-scroller",
     .show = findLookAlikes,
     .clickOn = "similar-photo-thumbnail"},
};

// Shows `list` on its page with at least three of its files on screen.
void showList(FileLists& lists, const FileListCase& list) {
    if (list.prepare) {
        ASSERT_NO_FATAL_FAILURE(list.prepare(lists));
    }
    ASSERT_TRUE(lists.load(list.page, QSizeF(1000, 900)));
    if (list.show) {
        ASSERT_NO_FATAL_FAILURE(list.show(lists));
    }
    ASSERT_TRUE(lists.waitFor([&] { return lists.rows(list.list).size() >= 3; }))
        << "the list shows " << lists.rows(list.list).size() << " files";
}

// Puts the keyboard on `row` of `list` as a person does: Tab into the list and the arrows, or
// Tab onto the row itself.
void enterRow(FileLists& lists, const FileListCase& list, const ShownRow& row) {
    if (list.enter) {
        ASSERT_NO_FATAL_FAILURE(list.enter(lists, row));
    } else {
        lists.host.item(list.list)->forceActiveFocus(Qt::TabFocusReason);
        lists.settle();
        for (int step = 0; step < 12 && lists.keyboardFile() != row.path; ++step) {
            QTest::keyClick(lists.window(), list.nextKey);
            lists.settle();
        }
    }
    ASSERT_EQ(lists.keyboardFile().toStdString(), row.path.toStdString());
}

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
