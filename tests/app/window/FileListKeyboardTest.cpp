// Every list of files in the window by keyboard alone: Tab reaches its files, Return opens the
// file the keyboard is on, the Menu key and Shift+F10 open that file's menu with its first entry
// current each time, and a file clicked takes the keyboard with it. A file chosen on one page
// stays behind when All Files opens.

#include "index/IndexStore.h"
#include "model/AppProjects.h"
#include "screens/duplicates/DuplicatesController.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "view_support/RuntimeOptions.h"
#include "window/AppShell.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class ListOpenedFiles : public QObject {
    Q_OBJECT
public:
    ListOpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened"); }
    ~ListOpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

// The window over three copies of one note, downloaded from one site, linked in one project, so
// that every list of files shows them.
struct ListsWindow {
    ModelHarness h;
    std::string docs;
    std::unique_ptr<TamrelRuntime> runtime;
    QQuickWindow* window = nullptr;

    ListsWindow() {
        QGuiApplication::setWindowIcon(QIcon());
        docs = h.connect({"Docs"}).front();
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
            h.home.createFile(std::string("Docs/") + name, "the same words");
        runtime = std::make_unique<TamrelRuntime>(runtimeOptions(h));
        AppModel& model = runtime->model();
        model.folders()->rescan();
        h.settle();
        // Downloaded, as the scan read them (a finder of copies reads only files as indexed).
        IndexStore& store = *AppModelTestAccess::store(model);
        Date when = 2000;
        for (const LibraryRecord& scanned : *model.files()) {
            FileRecord file = scanned.toFileRecord("the same words");
            file.sourceURL = "https://github.com/notes/releases";
            file.downloadedAt = when;
            when += 100;
            store.upsert(file);
        }
        model.refresh();
        h.settle();
        model.projects()->createSpace(QStringLiteral("Trip"));
        std::vector<LibraryRecord> files(model.files()->begin(), model.files()->end());
        model.projects()->addToSpace(files, model.projects()->spaces().front());
        h.settle();
        if (runtime->openMainWindow())
            window = runtime->mainWindow();
        EXPECT_TRUE(waitForFirstPage(window));
        if (window) {
            window->resize(1400, 900);
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActive(); }));
        }
    }
    ~ListsWindow() {
        runtime.reset();
        h.settle();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QGuiApplication::setWindowIcon(QIcon());
    }

    AppModel& model() { return runtime->model(); }
    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    QObject* page() const { return loadedPage(window); }

    void settle() {
        for (int round = 0; round < 4; ++round) {
            h.settle();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
        settle();
    }

    // Shows `section` and waits for its page, named `page`.
    bool show(AppSection section, const char* pageName) {
        model().setSection(section);
        const bool shown = QTest::qWaitFor([&] {
            QObject* shownPage = page();
            return shownPage && shownPage->objectName() == QLatin1String(pageName);
        });
        settle();
        return shown;
    }

    // The item with the keyboard, or an ancestor of it, is the one named `name`.
    bool keyboardWithin(const QString& name) const {
        for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
            if (at->objectName() == name)
                return true;
        return false;
    }
    // Presses Tab until the keyboard is on (or in) the item named `name`.
    bool tabTo(const char* name) {
        QStringList stops;
        for (int press = 0; press < 120; ++press) {
            if (keyboardWithin(QString::fromLatin1(name)))
                return true;
            key(Qt::Key_Tab);
            QQuickItem* at = window->activeFocusItem();
            stops << (at ? at->objectName() : QStringLiteral("<none>"));
        }
        ADD_FAILURE() << "Tab never reached " << name << "; it went "
                      << stops.join(QStringLiteral(", ")).toStdString();
        return false;
    }

    // The file menus that are open.
    QList<QObject*> openMenus() const {
        QList<QObject*> open;
        collectOpenMenus(window->contentItem(), open);
        return open;
    }

private:
    static void collectOpenMenus(QObject* root, QList<QObject*>& open) {
        if (root->objectName() == QLatin1String("file-context-menu") &&
            root->property("opened").toBool() && !open.contains(root))
            open << root;
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                collectOpenMenus(child, open);
        for (QObject* child : root->children())
            if (!qobject_cast<QQuickItem*>(child) || !qobject_cast<QQuickItem*>(root) ||
                qobject_cast<QQuickItem*>(child)->parentItem() != root)
                collectOpenMenus(child, open);
    }
};

void visibleItemsNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (!root->isVisible())
        return;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        visibleItemsNamed(child, name, found);
}

// The visible items in the window named `name`, in the order they are drawn.
QList<QQuickItem*> visibleItemsNamed(const ListsWindow& w, const char* name) {
    QList<QQuickItem*> found;
    visibleItemsNamed(w.window->contentItem(), QString::fromLatin1(name), found);
    return found;
}

// The rows named `name` once the list has laid out at least `least` of them: a list lays out its
// rows on the frame after its model fills.
QList<QQuickItem*> laidOutRows(const ListsWindow& w, const char* name, qsizetype least) {
    QList<QQuickItem*> rows;
    (void)QTest::qWaitFor([&] {
        rows = visibleItemsNamed(w, name);
        return rows.size() >= least;
    });
    return rows;
}

// Clicks the middle of `item`.
void clickItem(ListsWindow& w, QQuickItem* item) {
    QTest::mouseClick(w.window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    w.settle();
}

// The entry of `menu` at `index`, null when there is none.
QQuickItem* menuEntry(QObject* menu, int index) {
    QQuickItem* entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
    return entry;
}

// The objectName of the menu's current entry, and whether it shows as current.
std::string currentEntry(QObject* menu) {
    QQuickItem* entry = menuEntry(menu, menu->property("currentIndex").toInt());
    if (!entry)
        return "<none>";
    return entry->objectName().toStdString() +
           (entry->property("highlighted").toBool() ? "" : " (not marked)");
}

// Brings a page to where it lists its files.
using Prepare = std::function<void(ListsWindow&)>;

void press(ListsWindow& w, const char* name) {
    QObject* button = w.find(name);
    ASSERT_NE(button, nullptr) << name;
    QMetaObject::invokeMethod(button, "clicked");
    w.settle();
}

Prepare libraryLayout(int layout) {
    return [layout](ListsWindow& w) {
        QObject* library = w.find("library-controller");
        ASSERT_NE(library, nullptr);
        library->setProperty("layout", layout);
        w.settle();
    };
}

void findCopies(ListsWindow& w) {
    press(w, "duplicates-find");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w.settle();
        QQuickItem* group = w.item("duplicate-group");
        return group && group->isVisible();
    }));
}

void findLookAlikes(ListsWindow& w) {
    auto* duplicates = qobject_cast<DuplicatesController*>(w.find("duplicates-controller"));
    ASSERT_NE(duplicates, nullptr);
    std::vector<FileRecord> files;
    for (const auto& file : *w.model().files())
        files.push_back(file.toFileRecord());
    duplicates->useScanning({w.h.clock, w.h.executor},
                            [files](const std::vector<FileRecord>&, const std::vector<std::string>&,
                                    const SimilarPhotoProgressHandler&, std::stop_token) {
                                SimilarPhotoReport report;
                                report.groups = {SimilarPhotoGroup{{files[0], files[1]}}};
                                report.analyzed = 2;
                                return report;
                            });
    press(w, "duplicate-comparison-similar");
    press(w, "find-similar-photos");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w.settle();
        QQuickItem* photo = w.item("similar-photo");
        return photo && photo->isVisible();
    }));
}

void askForEvidence(ListsWindow& w) {
    QObject* evidence = w.find("evidence-controller");
    ASSERT_NE(evidence, nullptr);
    evidence->setProperty("question", QStringLiteral("same words"));
    QMetaObject::invokeMethod(evidence, "findEvidence");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w.settle();
        QQuickItem* card = w.item("brain-citation");
        return card && card->isVisible();
    }));
}

void chooseFocus(ListsWindow& w) {
    QObject* connections = w.find("connections-controller");
    ASSERT_NE(connections, nullptr);
    QMetaObject::invokeMethod(connections, "chooseFocus", Q_ARG(int, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w.settle();
        QQuickItem* link = w.item("connections-link-row");
        return link && link->isVisible();
    }));
}

void waitForRows(ListsWindow& w, const char* list) {
    ASSERT_TRUE(QTest::qWaitFor([&] {
        w.settle();
        QQuickItem* rows = w.item(list);
        return rows && rows->isVisible() && rows->property("count").toInt() > 0;
    })) << list;
}

struct FileListCase {
    const char* list;
    AppSection section;
    const char* page;
    Prepare prepare;
    const char* keyboardOn; // the Tab stop that holds the keyboard on a file
    // Keys that put a list that enters on no file on one.
    std::vector<int> toAFile = {};
    // The rows a click reaches.
    const char* row = "compact-file-row";
};

const std::vector<FileListCase>& everyFileList() {
    static const std::vector<FileListCase> lists = {
        {"library grid", AppSection::files, "library-page", libraryLayout(0), "library-grid"},
        {"library table",
         AppSection::files,
         "library-page",
         libraryLayout(1),
         "library-table-rows",
         {Qt::Key_Down}},
        {"library columns", AppSection::files, "library-page", libraryLayout(2),
         "library-folder-files"},
        {"home recently added", AppSection::overview, "home-page", {}, "home-recent-0"},
        {"downloads", AppSection::downloads, "downloads-page",
         [](ListsWindow& w) { waitForRows(w, "downloads-grid"); }, "downloads-grid"},
        {"timeline", AppSection::timeline, "timeline-page",
         [](ListsWindow& w) { waitForRows(w, "timeline-list"); }, "timeline-list"},
        {"project files", AppSection::spaces, "projects-page",
         [](ListsWindow& w) { waitForRows(w, "project-files"); }, "project-files"},
        {"exact copies", AppSection::duplicates, "duplicates-page", findCopies, "compact-file-row"},
        {"similar photos", AppSection::duplicates, "duplicates-page", findLookAlikes,
         "similar-photo"},
        {"evidence", AppSection::search, "evidence-page", askForEvidence, "brain-citation"},
        {"connections",
         AppSection::graph,
         "connections-page",
         chooseFocus,
         "connections-link-row",
         {},
         "connections-link-row"},
    };
    return lists;
}

// Shows the list's page, brings it to where it lists files and puts the keyboard on one of them
// by Tab; the file's path, empty on failure.
QString keyboardOnAFile(ListsWindow& w, const FileListCase& list) {
    if (!w.show(list.section, list.page)) {
        ADD_FAILURE() << "the page " << list.page << " did not show";
        return {};
    }
    if (list.prepare)
        list.prepare(w);
    if (!w.tabTo(list.keyboardOn))
        return {};
    for (int key : list.toAFile)
        w.key(key);
    return fileUnderKeyboard(w.window, KeyboardFile::rowAroundFocus);
}

// Opens a menu with `key` and checks it is the file's, on its first entry, heard there.
void expectMenuOnFirstEntry(ListsWindow& w, AccessibilityRecorder& reader, const QString& file,
                            int key, Qt::KeyboardModifiers modifiers, const char* how) {
    SCOPED_TRACE(how);
    reader.events.clear();
    w.key(key, modifiers);
    const QList<QObject*> menus = w.openMenus();
    ASSERT_EQ(menus.size(), 1) << "no file menu opened";
    QObject* menu = menus.front();
    EXPECT_EQ(menu->property("path").toString(), file);
    EXPECT_EQ(currentEntry(menu), "file-menu-open");
    // A screen reader hears the menu, named by the file, then its current entry: nothing else.
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    EXPECT_EQ(reader.told().join(QStringLiteral(" | ")),
              QStringLiteral("focus %1 | focus Open").arg(name));
    // The arrows go on from the entry that shows as current, and round from either end.
    w.key(Qt::Key_Down);
    EXPECT_EQ(currentEntry(menu), "file-menu-reveal");
    w.key(Qt::Key_Up);
    w.key(Qt::Key_Up);
    EXPECT_EQ(currentEntry(menu), "file-menu-reviewTrash");
    w.key(Qt::Key_Down);
    EXPECT_EQ(currentEntry(menu), "file-menu-open");
    w.key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.openMenus().isEmpty(); }));
    EXPECT_EQ(fileUnderKeyboard(w.window, KeyboardFile::rowAroundFocus), file)
        << "Escape left the keyboard elsewhere";
}

TEST(FileListKeyboard, TheMenuKeyAndShiftF10OpenTheFilesMenuOnItsFirstEntryEveryTime) {
    AccessibilityRecorder reader;
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    for (const FileListCase& list : everyFileList()) {
        SCOPED_TRACE(list.list);
        const QString file = keyboardOnAFile(w, list);
        if (file.isEmpty()) {
            ADD_FAILURE() << "the keyboard is on no file";
            continue;
        }
        expectMenuOnFirstEntry(w, reader, file, Qt::Key_Menu, Qt::NoModifier, "Menu");
        // Opened again after Escape, the menu starts on its first entry again.
        expectMenuOnFirstEntry(w, reader, file, Qt::Key_F10, Qt::ShiftModifier, "Shift+F10");
        expectMenuOnFirstEntry(w, reader, file, Qt::Key_Menu, Qt::NoModifier, "Menu again");
    }
}

// Return opens the file the keyboard is on, in the lists whose rows are files (on Home a recent
// file's Return shows it in the library, on evidence and similar photos the card's own buttons
// say what Return does).
TEST(FileListKeyboard, ReturnOpensTheFileTheKeyboardIsOn) {
    ListOpenedFiles opened;
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    for (const FileListCase& list : everyFileList()) {
        const std::string name = list.list;
        if (name == "home recently added" || name == "evidence" || name == "similar photos")
            continue;
        SCOPED_TRACE(name);
        const QString file = keyboardOnAFile(w, list);
        if (file.isEmpty()) {
            ADD_FAILURE() << "the keyboard is on no file";
            continue;
        }
        opened.paths.clear();
        w.key(Qt::Key_Return);
        EXPECT_EQ(opened.paths.join(u'|'), file);
    }
}

// A file clicked in a list takes the keyboard with it: Return and the Menu key act on it, and the
// arrows move in the list, never in the sidebar that held the keyboard before.
TEST(FileListKeyboard, AFileClickedTakesTheKeyboard) {
    ListOpenedFiles opened;
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    for (const FileListCase& list : everyFileList()) {
        const std::string name = list.list;
        if (name != "timeline" && name != "project files" && name != "exact copies" &&
            name != "connections")
            continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(w.show(list.section, list.page));
        list.prepare(w);
        // The keyboard is in the sidebar, where a click on a section leaves it.
        QQuickItem* sidebar = w.item("navigation-files");
        ASSERT_NE(sidebar, nullptr);
        sidebar->forceActiveFocus(Qt::TabFocusReason);
        const QList<QQuickItem*> rows = laidOutRows(w, list.row, 2);
        ASSERT_GE(rows.size(), 2);
        const QString clicked = rows[1]->property("path").toString();
        // The window handles the click's events before the background work the click started
        // answers, as it does while a worker thread derives the page anew.
        QQuickItem* second = rows[1];
        QTest::mouseClick(
            w.window, Qt::LeftButton, {},
            second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
        MainWindowFixture::settleEvents();
        MainWindowFixture::settleEvents();
        w.settle();
        // A link clicked is selected and the focus file stays: the links are not made anew
        // around it, and the keyboard stays on the link clicked.
        const QString underKeyboard = fileUnderKeyboard(w.window, KeyboardFile::rowAroundFocus);
        EXPECT_EQ(underKeyboard, clicked);
        opened.paths.clear();
        w.key(Qt::Key_Return);
        EXPECT_EQ(opened.paths.join(u'|'), underKeyboard);
        w.key(Qt::Key_Down);
        EXPECT_EQ(w.model().section(), list.section) << "an arrow changed the section";
    }
}

// A project's linked files are one stop of Tab, right after the project's commands, and the file
// the keyboard lands on is heard.
TEST(FileListKeyboard, AProjectsFilesAreAStopOfTabAfterItsCommands) {
    AccessibilityRecorder reader;
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_TRUE(w.show(AppSection::spaces, "projects-page"));
    waitForRows(w, "project-files");
    ASSERT_TRUE(w.tabTo("project-delete"));
    reader.events.clear();
    w.key(Qt::Key_Tab);
    EXPECT_TRUE(w.keyboardWithin(QStringLiteral("project-files")))
        << "Tab went to " << w.window->activeFocusItem()->objectName().toStdString();
    const QString file = fileUnderKeyboard(w.window, KeyboardFile::rowAroundFocus);
    ASSERT_FALSE(file.isEmpty());
    const QString name = file.mid(file.lastIndexOf(u'/') + 1);
    const QStringList told = reader.told();
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("focus ") + name);
    })) << told.join(QStringLiteral(" | ")).toStdString();
}

// A file clicked on one page is that page's choice: Ctrl+2 opens All Files with no file selected
// and no details beside the files.
TEST(FileListKeyboard, AFileChosenOnAnotherPageStaysOutOfAllFiles) {
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    for (const FileListCase& list : everyFileList()) {
        const std::string name = list.list;
        if (name != "timeline" && name != "project files" && name != "exact copies" &&
            name != "connections")
            continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(w.show(list.section, list.page));
        list.prepare(w);
        const QList<QQuickItem*> rows = laidOutRows(w, list.row, 1);
        ASSERT_FALSE(rows.isEmpty());
        clickItem(w, rows.front());
        ASSERT_TRUE(w.model().selectedFile().has_value()) << "the click selected nothing";
        w.key(Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject* page = w.page();
            return page && page->objectName() == QLatin1String("library-page");
        }));
        w.settle();
        EXPECT_FALSE(w.model().selectedFile().has_value());
        EXPECT_TRUE(w.model().selectedIDs().empty());
        QQuickItem* details = w.item("library-inspector");
        EXPECT_TRUE(!details || !details->isVisible()) << "the library shows a file's details";
    }
}

// What shows a file in the library selects it there, whatever the page it left had chosen: a
// recent file on Home, and Quick Search's Show in Tamrel.
TEST(FileListKeyboard, WhatShowsAFileInTheLibrarySelectsItThere) {
    ListsWindow w;
    ASSERT_NE(w.window, nullptr);
    const std::string newest = w.model().librarySummary()->recentFiles.front().path;
    ASSERT_TRUE(w.show(AppSection::timeline, "timeline-page"));
    waitForRows(w, "timeline-list");
    clickItem(w, visibleItemsNamed(w, "compact-file-row").back());
    ASSERT_TRUE(w.model().selectedFile().has_value());
    ASSERT_NE(w.model().selectedFile()->path, newest);

    ASSERT_TRUE(w.show(AppSection::overview, "home-page"));
    QQuickItem* recent = w.item("home-recent-0");
    ASSERT_NE(recent, nullptr);
    recent->forceActiveFocus(Qt::TabFocusReason);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.model().section(), AppSection::files);
    ASSERT_TRUE(w.model().selectedFile().has_value()) << "the recent file's selection was lost";
    EXPECT_EQ(w.model().selectedFile()->path, newest);
    EXPECT_EQ(w.model().selectedIDs(), std::set<std::string>{newest});

    ASSERT_TRUE(w.show(AppSection::spaces, "projects-page"));
    waitForRows(w, "project-files");
    clickItem(w, visibleItemsNamed(w, "compact-file-row").back());
    const LibraryRecord shown = w.model().files()->front();
    ASSERT_NE(w.model().selectedFile()->path, shown.path);
    w.runtime->shell().showInLibrary(shown, QString());
    w.settle();
    EXPECT_EQ(w.model().section(), AppSection::files);
    ASSERT_TRUE(w.model().selectedFile().has_value()) << "Show in Tamrel's selection was lost";
    EXPECT_EQ(w.model().selectedFile()->path, shown.path);
}

} // namespace
} // namespace tamrel::test

#include "FileListKeyboardTest.moc"
