// The lists of files of the application's pages over thirty notes in one connected folder, as the
// view tests of every list drive them: each list's page, what brings its rows, where a click on
// a row lands and how the keyboard reaches one.

#pragma once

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
inline void collectRows(QQuickItem* root, QList<ShownRow>& rows) {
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

inline QList<ShownRow> rowsUnder(QQuickItem* root, const QRectF& within) {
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

inline QQuickItem* flickableAround(QQuickItem* item) {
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
    // The key that moves to the list's file before.
    Qt::Key previousKey = Qt::Key_Up;
    // The details beside the list, by name, that a click on a file shows; none: the page has none.
    const char* details = nullptr;
    // Whether Return opens the file the keyboard is on (a recent file on Home shows it in the
    // library instead, and on a cited passage Return is the passage's text's).
    bool returnOpens = true;
};

inline void PrintTo(const FileListCase& list, std::ostream* out) {
    *out << list.name;
}

inline LibraryController* libraryOf(FileLists& lists) {
    return qobject_cast<LibraryController*>(lists.host.find("library-controller"));
}

inline std::function<void(FileLists&)> libraryLayout(LibraryController::Layout layout) {
    return [layout](FileLists& lists) {
        LibraryController* library = libraryOf(lists);
        ASSERT_NE(library, nullptr);
        library->setLayout(layout);
        lists.settle();
    };
}

inline void downloadsList(FileLists& lists) {
    auto* downloads = qobject_cast<DownloadsController*>(lists.host.find("downloads-controller"));
    ASSERT_NE(downloads, nullptr);
    downloads->setLayout(DownloadsController::List);
    lists.settle();
}

inline void findCopies(FileLists& lists) {
    lists.host.click("duplicates-find");
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("duplicate-group-title"); }));
}

inline void findLookAlikes(FileLists& lists) {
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

inline void askForEvidence(FileLists& lists) {
    QQuickItem* field = lists.host.item("brain-question");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus(Qt::TabFocusReason);
    for (const char key : std::string_view("harbour"))
        QTest::keyClick(lists.window(), key);
    QTest::keyClick(lists.window(), Qt::Key_Return);
    ASSERT_TRUE(lists.waitFor([&] { return lists.host.shows("brain-results"); }));
}

inline void linkIntoAProject(FileLists& lists) {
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
inline std::function<void(FileLists&, const ShownRow&)> focusInRow(const char* control) {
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
     .nextKey = Qt::Key_Right,
     .previousKey = Qt::Key_Left,
     .details = "library-inspector"},
    {.name = "LibraryTable",
     .page = "screens/library/LibraryPage.qml",
     .list = "library-table-rows",
     .show = libraryLayout(LibraryController::List),
     .details = "library-inspector"},
    {.name = "LibraryColumns",
     .page = "screens/library/LibraryPage.qml",
     .list = "library-folder-files",
     .show = libraryLayout(LibraryController::Columns),
     .details = "library-inspector"},
    {.name = "HomeRecentlyAdded",
     .page = "screens/home/HomePage.qml",
     .list = "home-recent",
     .enter = focusInRow(nullptr),
     .returnOpens = false},
    {.name = "DownloadsGrid",
     .page = "screens/downloads/DownloadsPage.qml",
     .list = "downloads-grid",
     .nextKey = Qt::Key_Right,
     .previousKey = Qt::Key_Left,
     .details = "downloads-inspector"},
    {.name = "DownloadsList",
     .page = "screens/downloads/DownloadsPage.qml",
     .list = "downloads-list",
     .show = downloadsList,
     .details = "downloads-inspector"},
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
     .enter = focusInRow("brain-excerpt"),
     .details = "brain-inspector",
     .returnOpens = false},
    {.name = "Connections",
     .page = "screens/connections/ConnectionsPage.qml",
     .list = "connections-scroller",
     .enter = focusInRow("connections-link-row")},
};

const FileListCase kFileComparisons[] = {
    {.name = "Duplicates",
     .page = "screens/duplicates/DuplicatesPage.qml",
     .list = "duplicates-scroller",
     .show = findCopies,
     .enter = focusInRow("compact-file-row")},
    {.name = "SimilarPhotos",
     .page = "screens/duplicates/DuplicatesPage.qml",
     .list = "duplicates-scroller",
     .show = findLookAlikes,
     .clickOn = "similar-photo-thumbnail",
     .enter = focusInRow(nullptr)},
};

// Shows `list` on its page, of `size`, with at least three of its files on screen.
inline void showList(FileLists& lists, const FileListCase& list, QSizeF size = QSizeF(1000, 900)) {
    if (list.prepare) {
        ASSERT_NO_FATAL_FAILURE(list.prepare(lists));
    }
    ASSERT_TRUE(lists.load(list.page, size));
    if (list.show) {
        ASSERT_NO_FATAL_FAILURE(list.show(lists));
    }
    ASSERT_TRUE(lists.waitFor([&] { return lists.rows(list.list).size() >= 3; }))
        << "the list shows " << lists.rows(list.list).size() << " files";
}

// Where a click on `row` of `list` lands: the middle of its part the list names, or its own.
inline QPointF clickPointOf(const FileListCase& list, const ShownRow& row) {
    QQuickItem* target =
        list.clickOn
            ? qobject_cast<QQuickItem*>(QmlHarness::find(row.item, QString::fromUtf8(list.clickOn)))
            : row.item;
    EXPECT_NE(target, nullptr) << list.clickOn;
    if (!target)
        return row.rect.center();
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
}

// Puts the keyboard on `row` of `list` as a person does: Tab into the list and the arrows, or
// Tab onto the row itself.
inline void enterRow(FileLists& lists, const FileListCase& list, const ShownRow& row) {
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

} // namespace
} // namespace tamrel::test
