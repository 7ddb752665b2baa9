// A file sent to the Trash from its menu in a list of files (Home's recent files, the timeline,
// connections, the copies of a duplicates group, a project's files) says so, shown whole and heard
// once, beside the list; and the keyboard goes on in the list, on the file that now stands in the
// moved one's place, never to a field of the page (the copies, which the changed library takes
// away, to the button that finds them again), and a reader hears that one place.

#include "platform/ExtendedAttributes.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/AccessibleTree.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// How long a confirmed Trash may take to leave the list: its rescan reads the folder again, which
// a sanitizer build on two cores takes tens of seconds for.
constexpr int kTrashLimitMs = 90'000;

// The main window as a laptop's screen of 1366 by 768 shows it maximised, under its title bar
// and a panel, on one section over a folder of three indexed notes, with a Trash of its own.
std::string noteName(int index) {
    return index < 3 ? std::string(1, static_cast<char>('a' + index)) + ".txt"
                     : "note" + std::to_string(index) + ".txt";
}

struct ListWindow {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    // `files` notes, the first three named a.txt, b.txt and c.txt.
    explicit ListWindow(AppSection section, int fileCount = 3) {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (int index = 0; index < fileCount; ++index) {
            const std::string path = models.home.createFile("Docs/" + noteName(index), "words");
            // Downloaded, as a browser marks a file it saved: every scan reads it again.
            if (section == AppSection::downloads)
                xattr::write(path, xattr::kOriginUrl, "https://github.com/notes/releases");
        }
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        if (section == AppSection::spaces) {
            const auto project = model->projects()->createSpace(QStringLiteral("Trip"));
            std::vector<LibraryRecord> files(model->files()->begin(), model->files()->end());
            for (const ProjectSpace& space : model->projects()->spaces())
                if (project && space.id == *project)
                    model->projects()->addToSpace(files, space);
        }
        model->setSection(section);
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        window = showMainWindow(harness, model, shell.get());
        if (window) {
            window->resize(1366, 720);
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
    }

    QQuickItem* item(const char* name) const {
        return qobject_cast<QQuickItem*>(QmlHarness::find(window, QString::fromLatin1(name)));
    }
    // Runs the model's queued work between short turns of the event loop until `condition` holds.
    bool waitFor(const std::function<bool()>& condition, int limitMs = 10000) {
        const QDeadlineTimer deadline(limitMs);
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
    // The shown items under `root` called `name`, in the order of the window's tree.
    static QList<QQuickItem*> shownNamed(QQuickItem* root, const QString& name) {
        QList<QQuickItem*> found;
        if (!root || !root->isVisible())
            return found;
        if (root->objectName() == name)
            found << root;
        for (QQuickItem* child : root->childItems())
            found << shownNamed(child, name);
        return found;
    }
    // The shown file rows (and tiles) under `root`, whatever their lists call them.
    static QList<QQuickItem*> fileRows(QQuickItem* root) {
        QList<QQuickItem*> found;
        if (!root || !root->isVisible())
            return found;
        const QString type = QString::fromLatin1(root->metaObject()->className());
        if (type.startsWith(QStringLiteral("CompactFileRow")) ||
            type.startsWith(QStringLiteral("DownloadFileTile")))
            found << root;
        for (QQuickItem* child : root->childItems())
            found << fileRows(child);
        return found;
    }
    // The row of the file at `path` in the page's lists of files.
    QQuickItem* fileRow(const QString& path) const {
        for (QQuickItem* row : fileRows(window->contentItem()))
            if (row->property("path").toString() == path)
                return row;
        return nullptr;
    }
    bool sheetOpen() const {
        QObject* sheet = QmlHarness::find(window, QStringLiteral("action-review-sheet"));
        return sheet && sheet->property("opened").toBool();
    }
};

struct TrashCase {
    const char* name;
    AppSection section;
    const char* outcome; // the page's outcome line
    // Puts the keyboard on the file at `row` of the page's list, and answers its path.
    std::function<QString(ListWindow&, int row)> keyboardOn;
    // Whether the keyboard, after the Trash, is where the list goes on.
    std::function<bool(ListWindow&, QQuickItem* holder)> goesOnInTheList;
    // How many files the list shows: with many, the list runs far below the row the keyboard
    // is on.
    int files = 3;
};

// Where `item` is cut off: by the window or by a clipping item around it.
QStringList cutsOfItem(QQuickItem* item, QQuickWindow* window) {
    QStringList cuts;
    const QRectF inScene = item->mapRectToScene(item->boundingRect());
    if (inScene.top() < -0.5 || inScene.bottom() > window->height() + 0.5)
        cuts << QStringLiteral("the window, %1 high, shows it from %2 to %3")
                    .arg(window->height())
                    .arg(inScene.top())
                    .arg(inScene.bottom());
    for (QQuickItem* outer = item->parentItem(); outer; outer = outer->parentItem()) {
        const QRectF inOuter = item->mapRectToItem(outer, item->boundingRect());
        if (outer->clip() && (inOuter.top() < -0.5 || inOuter.bottom() > outer->height() + 0.5))
            cuts << QStringLiteral("%1, %2 high, shows it from %3 to %4")
                        .arg(outer->objectName())
                        .arg(outer->height())
                        .arg(inOuter.top())
                        .arg(inOuter.bottom());
    }
    return cuts;
}

void PrintTo(const TrashCase& trash, std::ostream* out) {
    *out << trash.name;
}

// The path shown by the list item `item` (a row of a list view, or the row itself).
QString pathOf(QQuickItem* item) {
    return item ? item->property("path").toString() : QString();
}

QQuickItem* listItemAt(QQuickItem* list, int row) {
    QQuickItem* found = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                              Q_ARG(int, row));
    return found;
}

// A list view of files that keeps the keyboard itself and moves a current row.
QString keyboardOnListRow(ListWindow& w, const char* listName, int row, int files = 3) {
    QQuickItem* list = nullptr;
    if (!w.waitFor([&] {
            list = w.item(listName);
            return list && list->isVisible() && list->property("count").toInt() == files &&
                   listItemAt(list, row);
        }))
        return {};
    list->forceActiveFocus(Qt::TabFocusReason);
    list->setProperty("currentIndex", row);
    QQuickItem* file = listItemAt(list, row);
    const QList<QQuickItem*> rows = ListWindow::fileRows(file);
    return rows.isEmpty() ? pathOf(file) : pathOf(rows.front());
}

// The linked files shown once there are `links` of them; the keyboard on the one at `row`.
QString keyboardOnLink(ListWindow& w, int row, int links) {
    QList<QQuickItem*> rows;
    if (!w.waitFor([&] {
            rows = ListWindow::shownNamed(w.window->contentItem(),
                                          QStringLiteral("connections-link-row"));
            return rows.size() == links;
        }))
        return QString();
    QQuickItem* link = rows.at(std::min<int>(row, static_cast<int>(rows.size()) - 1));
    link->forceActiveFocus(Qt::TabFocusReason);
    return pathOf(link);
}

const TrashCase kCases[] = {
    {"HomeRecentFiles", AppSection::overview, "home-action-outcome",
     [](ListWindow& w, int row) {
         const QByteArray name = "home-recent-" + QByteArray::number(row);
         QQuickItem* recent = nullptr;
         if (!w.waitFor([&] {
                 recent = w.item(name.constData());
                 return recent && recent->isVisible() && w.item("home-recent-2");
             }))
             return QString();
         recent->forceActiveFocus(Qt::TabFocusReason);
         return pathOf(recent);
     },
     [](ListWindow&, QQuickItem* holder) {
         return holder->objectName().startsWith(QStringLiteral("home-recent-"));
     }},
    {"Timeline", AppSection::timeline, "timeline-action-outcome",
     [](ListWindow& w, int row) { return keyboardOnListRow(w, "timeline-list", row); },
     [](ListWindow& w, QQuickItem* holder) {
         QQuickItem* list = w.item("timeline-list");
         return holder == list || list->isAncestorOf(holder);
     }},
    {"Connections", AppSection::graph, "connections-action-outcome",
     [](ListWindow& w, int row) { return keyboardOnLink(w, row, 2); },
     [](ListWindow&, QQuickItem* holder) {
         return holder->objectName() == QStringLiteral("connections-link-row");
     }},
    {"ConnectionsAboveManyLinks", AppSection::graph, "connections-action-outcome",
     [](ListWindow& w, int row) { return keyboardOnLink(w, row, 12); },
     [](ListWindow&, QQuickItem* holder) {
         return holder->objectName() == QStringLiteral("connections-link-row");
     },
     30},
    {"Downloads", AppSection::downloads, "downloads-action-outcome",
     [](ListWindow& w, int row) { return keyboardOnListRow(w, "downloads-grid", row); },
     [](ListWindow& w, QQuickItem* holder) {
         QQuickItem* list = w.item("downloads-grid");
         return holder == list || list->isAncestorOf(holder);
     }},
    {"DownloadsAboveManyFiles", AppSection::downloads, "downloads-action-outcome",
     [](ListWindow& w, int row) {
         // The page scrolls as one in a window this short: it shows the file the keys reach.
         keyboardOnListRow(w, "downloads-grid", row + 1, 30);
         return keyboardOnListRow(w, "downloads-grid", row, 30);
     },
     [](ListWindow& w, QQuickItem* holder) {
         QQuickItem* list = w.item("downloads-grid");
         return holder == list || list->isAncestorOf(holder);
     },
     30},
    {"DuplicateCopies", AppSection::duplicates, "duplicates-action-outcome",
     [](ListWindow& w, int row) {
         QList<QQuickItem*> copies;
         if (!w.waitFor([&] { return w.item("duplicates-find"); }))
             return QString();
         QMetaObject::invokeMethod(w.item("duplicates-find"), "clicked");
         if (!w.waitFor([&] {
                 copies = ListWindow::fileRows(w.item("duplicates-scroller"));
                 return copies.size() == 3;
             }))
             return QString();
         copies.at(row)->forceActiveFocus(Qt::TabFocusReason);
         return pathOf(copies.at(row));
     },
     // The library changed: its copies are compared again from the button that finds them.
     [](ListWindow&, QQuickItem* holder) {
         return holder->objectName() == QStringLiteral("duplicates-find");
     }},
    {"ProjectFiles", AppSection::spaces, "project-action-outcome",
     [](ListWindow& w, int row) { return keyboardOnListRow(w, "project-files", row); },
     [](ListWindow& w, QQuickItem* holder) {
         QQuickItem* list = w.item("project-files");
         return holder == list || list->isAncestorOf(holder);
     }},
};

class TrashFromAFileList : public testing::TestWithParam<TrashCase> {};

TEST_P(TrashFromAFileList, IsShownAndHeardOnceAndTheKeyboardGoesOnInTheList) {
    const TrashCase& c = GetParam();
    AccessibilityRecorder accessibility;
    ListWindow w(c.section, c.files);
    ASSERT_NE(w.window, nullptr);
    const QString moved = c.keyboardOn(w, 0);
    ASSERT_FALSE(moved.isEmpty()) << "the files did not appear";
    QQuickItem* row = w.fileRow(moved);
    ASSERT_NE(row, nullptr);

    // The file's menu, as a right click on its row shows it, and its Trash.
    ASSERT_TRUE(drawFrames(w.window));
    QTest::mouseClick(w.window, Qt::RightButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    // The row's own menu, or the one its page shows over it.
    QObject* menu = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        menu = row->property("menu").value<QObject*>();
        if (!menu)
            for (QObject* shown :
                 w.window->findChildren<QObject*>(QStringLiteral("file-context-menu")))
                if (shown->property("opened").toBool())
                    menu = shown;
        return menu && menu->property("opened").toBool();
    })) << "the file's menu did not open";

    QList<QQuickItem*> trash;
    ASSERT_TRUE(w.waitFor([&] {
        trash = ListWindow::shownNamed(w.window->contentItem(),
                                       QStringLiteral("file-menu-reviewTrash"));
        return !trash.isEmpty();
    }));
    QMetaObject::invokeMethod(trash.front(), "triggered");
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(w.waitFor([&] { return w.sheetOpen(); })) << "no review opened";
    accessibility.events.clear();
    QMetaObject::invokeMethod(QmlHarness::find(w.window, QStringLiteral("confirm-file-action")),
                              "clicked");
    ASSERT_TRUE(
        w.waitFor([&] { return !QFileInfo::exists(moved) && !w.sheetOpen() && !w.fileRow(moved); },
                  kTrashLimitMs))
        << "the file did not leave the list";
    w.settleEvents();
    ASSERT_TRUE(drawFrames(w.window));

    const QString told = QStringLiteral("Moved 1 file to the Trash");
    QQuickItem* line = w.item(c.outcome);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), told);
    // Whole in view, however far down the page the list stands.
    EXPECT_EQ(cutsOfItem(line, w.window).join(u"; ").toStdString(), "");
    EXPECT_EQ(accessibility.heardAlerts().join(u" | "), told);

    QQuickItem* holder = w.window->activeFocusItem();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(c.goesOnInTheList(w, holder)) << focusName(w.window).toStdString();
    // In one step from the review, where the file the list shows now is heard.
    const QStringList moves =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_EQ(moves.size(), 1) << moves.join(u" | ").toStdString();
    const QString movedName = QFileInfo(moved).fileName();
    EXPECT_TRUE(moves.front().startsWith(QStringLiteral("focus ")) && moves.front().size() > 6 &&
                !moves.front().contains(movedName))
        << moves.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lists, TrashFromAFileList, testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
