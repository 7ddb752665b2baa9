// The library with the keyboard alone and with a screen reader: in each layout Tab reaches the
// files, the arrow keys select one, Return opens it, the Menu key and Shift+F10 open its menu;
// the sheets take the focus when they open and give it back; every control has a name.

#include "kit/KitAccessibility.h"
#include "screens/library/FakeLibrarySource.h"
#include "screens/library/LibraryController.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "support/TempDir.h"
#include "view_support/AccessibleTree.h"
#include "view_support/AnnouncedNames.h"
#include "view_support/ScreenHost.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDesktopServices>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Receives the addresses the desktop is asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "opened"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    void opened(const QUrl& url) { paths << url.toLocalFile(); }
};

// Files written in `notes` (a file that is not there is never opened).
std::vector<LibraryRecord> notesNamed(const TempDir& notes, const std::vector<std::string>& names) {
    std::vector<LibraryRecord> records;
    for (const std::string& name : names) {
        LibraryRecord record;
        record.name = name;
        record.path = notes.createFile(name, "notes");
        record.kind = FileKind::document;
        record.size = 2000;
        records.push_back(record);
    }
    return records;
}

std::vector<LibraryRecord> threeFiles(const TempDir& notes) {
    return notesNamed(notes, {"alpha.txt", "beta.txt", "gamma.txt"});
}

struct LibraryKeyboardTest : ::testing::Test {
    AccessibilityRecorder accessibility;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    FakeLibrarySource source;
    ScreenHost host;
    std::unique_ptr<QQuickWindow>& window = host.window;
    QQuickItem* page = nullptr;
    LibraryController* controller = nullptr;
    OpenedUrls opened;
    TempDir notes;

    QString notePath(const char* name) const { return QString::fromStdString(notes / name); }

    void open() { open(threeFiles(notes)); }
    void open(std::vector<LibraryRecord> records, QSizeF size = QSizeF(1100, 700)) {
        source.filesList = asLibrary(std::move(records));
        page = host.load(QStringLiteral("screens/library/LibraryPage.qml"), size);
        ASSERT_NE(page, nullptr);
        controller = qobject_cast<LibraryController*>(host.find("library-controller"));
        ASSERT_NE(controller, nullptr);
        controller->attach(&source, TaskServices{clock, executor});
        settle(*executor);
        ASSERT_TRUE(host.show(true));
    }
    void TearDown() override {
        clock->wakeAll();
        settle(*executor);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QObject* find(const char* name) { return host.find(name); }
    // The name of the item with the keyboard focus, or of the named view around it (a list's
    // current row has the focus inside its list).
    QString focusName() {
        QQuickItem* active = window->activeFocusItem();
        if (!active || !active->objectName().isEmpty())
            return active ? active->objectName() : QString();
        for (QQuickItem* item = active->parentItem(); item; item = item->parentItem())
            if (item->inherits("QQuickItemView"))
                return item->objectName();
        return {};
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        settle(*executor);
    }
    void type(const QString& text) {
        for (const QChar ch : text)
            QTest::keyClick(window.get(), ch.toLatin1());
        settle(*executor);
    }
    // Presses Tab until the item named `name` has the focus; false after a full round.
    bool tabTo(const QString& name) {
        QStringList stops;
        for (int i = 0; i < 60; ++i) {
            if (focusName() == name)
                return true;
            key(Qt::Key_Tab);
            QQuickItem* item = window->activeFocusItem();
            stops << (item ? item->objectName() + QLatin1Char(':') +
                                 QString::fromLatin1(item->metaObject()->className())
                           : QStringLiteral("none"));
        }
        ADD_FAILURE() << "Tab stops: " << stops.join(QStringLiteral(", ")).toStdString();
        return false;
    }
    QObject* openMenu() {
        for (QObject* menu : page->findChildren<QObject*>(QStringLiteral("file-context-menu")))
            if (menu->property("opened").toBool())
                return menu;
        return nullptr;
    }
};

struct KeyboardLayoutCase {
    LibraryController::Layout layout;
    const char* list; // the focusable list of files
    int move;         // the key that moves to the next file
};

class LibraryLayoutKeys : public LibraryKeyboardTest,
                          public ::testing::WithParamInterface<KeyboardLayoutCase> {};

TEST_P(LibraryLayoutKeys, TabArrowsReturnAndTheMenuKeyWorkOnTheFiles) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    // The layout is chosen by keyboard too: Tab to the picker, then the arrows.
    ASSERT_TRUE(tabTo(QStringLiteral("library-view-grid"))) << focusName().toStdString();
    for (int step = LibraryController::Grid; step < layout.layout; ++step)
        key(Qt::Key_Right);
    ASSERT_EQ(controller->layout(), layout.layout);

    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list))) << "Tab never reaches the files";
    key(layout.move);
    key(layout.move);
    const QString selected = controller->selectedFilePath();
    ASSERT_FALSE(selected.isEmpty()) << "the arrows selected nothing";

    key(Qt::Key_Return);
    EXPECT_EQ(opened.paths, QStringList{selected});

    QSignalSpy announced(host.accessibility(), &KitAccessibility::announced);
    key(Qt::Key_Menu);
    QObject* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "the Menu key opened no menu";
    EXPECT_EQ(menu->property("path").toString(), selected);
    // A screen reader hears the menu, named by the file, then its first entry, which is current.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); })) << "the menu opened unsaid";
    auto* frame = announced.front().front().value<QQuickItem*>();
    QAccessibleInterface* element = frame ? QAccessible::queryAccessibleInterface(frame) : nullptr;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::PopupMenu);
    EXPECT_EQ(element->text(QAccessible::Name), selected.mid(selected.lastIndexOf(u'/') + 1));
    QObject* openEntry = menu->findChild<QObject*>(QStringLiteral("file-menu-open"));
    ASSERT_NE(openEntry, nullptr);
    EXPECT_TRUE(openEntry->property("highlighted").toBool())
        << "current entry: " << menu->property("currentIndex").toInt();
    // The arrows go on from the entry that shows as current.
    key(Qt::Key_Down);
    QObject* reveal = menu->findChild<QObject*>(QStringLiteral("file-menu-reveal"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_TRUE(reveal->property("highlighted").toBool())
        << "current entry: " << menu->property("currentIndex").toInt();
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }));
    // Escape gives the focus back to the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == QLatin1String(layout.list); }))
        << focusName().toStdString();

    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_NE(openMenu(), nullptr) << "Shift+F10 opened no menu";
    key(Qt::Key_Escape);
}

// A file clicked with the mouse takes the keyboard with it: the arrows go on from that file.
TEST_P(LibraryLayoutKeys, AClickedFileTakesTheKeyboardFocus) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    auto* list = qobject_cast<QQuickItem*>(find(layout.list));
    ASSERT_NE(list, nullptr);
    QQuickItem* second = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, second),
                                  Q_ARG(int, 1));
        return second != nullptr && second->width() > 0;
    }));
    const QPointF centre = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle(*executor);
    EXPECT_EQ(controller->selectedFilePath(), notePath("beta.txt"));
    EXPECT_EQ(focusName(), QLatin1String(layout.list)) << focusName().toStdString();
    key(layout.move);
    EXPECT_EQ(controller->selectedFilePath(), notePath("gamma.txt"));
}

// A double-click opens the file its first click landed on. That click selects the file and the
// inspector follows, which narrows the list: in the grid the tiles would flow into fewer columns
// under the second click.
TEST_P(LibraryLayoutKeys, ADoubleClickOpensTheFileItBeganOn) {
    const KeyboardLayoutCase& layout = GetParam();
    std::vector<std::string> names;
    for (char letter = 'a'; letter <= 'l'; ++letter)
        names.push_back(std::string(1, letter) + "-note.txt");
    open(notesNamed(notes, names), QSizeF(970, 700));
    controller->setLayout(layout.layout);
    settle(*executor);
    auto* list = qobject_cast<QQuickItem*>(find(layout.list));
    ASSERT_NE(list, nullptr);
    const int clicked = 3;
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                  Q_ARG(int, clicked));
        return tile != nullptr && tile->width() > 0;
    }));
    const QPoint point = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, point);
    settle(*executor);
    // The second click of the pair, within the double-click interval of the first.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, point);
    settle(*executor);
    EXPECT_EQ(opened.paths, QStringList{QString::fromStdString(notes / names[clicked])});
}

// Escape in a list lets go of the selection, and the inspector closes with it.
TEST_P(LibraryLayoutKeys, EscapeLetsGoOfTheSelection) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    key(layout.move);
    ASSERT_FALSE(controller->selectedFilePath().isEmpty());
    QObject* inspector = find("library-inspector");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->property("visible").toBool(); }));
    key(Qt::Key_Escape);
    EXPECT_TRUE(controller->selectedFilePath().isEmpty());
    EXPECT_EQ(controller->selectedCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inspector->property("visible").toBool(); }));
}

// Tab walks down the details of a file in a pane shorter than they are: each control it reaches
// scrolls into the pane's view, "More details" among them, never out of sight below the pane.
TEST_F(LibraryKeyboardTest, TabThroughTheDetailsKeepsEachControlInView) {
    open(threeFiles(notes), QSizeF(1100, 420));
    ASSERT_TRUE(tabTo(QStringLiteral("library-grid")));
    key(Qt::Key_Right);
    QObject* inspector = find("library-inspector");
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->property("visible").toBool(); }));
    auto* scroll = qobject_cast<QQuickItem*>(find("file-inspector-scroll"));
    auto* more = qobject_cast<QQuickItem*>(find("inspector-more-details"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(more, nullptr);
    // The pane that just showed is laid out on the next frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->height() > 0; }));
    ASSERT_GT(more->mapToItem(scroll, QPointF(0, more->height())).y(), scroll->height())
        << "the pane is tall enough to show it without scrolling";

    ASSERT_TRUE(tabTo(QStringLiteral("inspector-more-details")));
    const QRectF shown = more->mapRectToItem(scroll, QRectF(0, 0, more->width(), more->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), scroll->height());
    EXPECT_TRUE(scroll->clip()) << "details past the pane would show over the bar below it";
}

// A selected file that leaves the list (moved to the Trash) takes the selection with it: the
// file that takes its place is not selected, so a second "Review Trash" cannot reach a file the
// user never picked.
TEST_P(LibraryLayoutKeys, TheNeighbourOfAFileThatLeftIsNotSelected) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    key(layout.move);
    key(layout.move);
    const std::string chosen = controller->selectedFilePath().toStdString();
    ASSERT_FALSE(chosen.empty());
    std::vector<LibraryRecord> rest;
    for (const LibraryRecord& record : threeFiles(notes))
        if (record.path != chosen)
            rest.push_back(record);
    source.publishFiles(rest);
    settle(*executor);
    QCoreApplication::processEvents();
    for (const LibraryRecord& record : rest)
        EXPECT_FALSE(source.ids.contains(record.path)) << record.path << " became selected";
}

// Each file the arrows reach takes the screen reader's focus: it is announced as it is reached
// and is the one file that reads as focused.
TEST_P(LibraryLayoutKeys, EveryFileTheArrowsReachIsAnnouncedAndFocused) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    AnnouncedNames announcements(host.qml.engine());
    ASSERT_TRUE(announcements.listening());
    QStringList& announced = announcements.names;
    for (int step = 0; step < 2; ++step) {
        announced.clear();
        key(layout.move);
        const QString file = QString::fromStdString(
            std::filesystem::path(controller->selectedFilePath().toStdString())
                .filename()
                .string());
        ASSERT_FALSE(file.isEmpty()) << "step " << step << ": the arrows selected nothing";
        EXPECT_TRUE(std::any_of(announced.begin(), announced.end(),
                                [&](const QString& name) { return name.startsWith(file); }))
            << "step " << step << ": " << file.toStdString() << " was not announced; focus went to "
            << ::testing::PrintToString(announced.join(QStringLiteral(" | ")).toStdString());
        QStringList focused;
        for (const AccessibleNode& node : accessibleTree(window.get()))
            if ((node.role == QAccessible::ListItem || node.role == QAccessible::Row) &&
                node.state.focused)
                focused << node.name;
        ASSERT_EQ(focused.size(), 1)
            << "step " << step << ": " << focused.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(focused.front().startsWith(file))
            << "step " << step << ": " << focused.front().toStdString();
    }
}

// A screen reader hears each file an arrow reaches once: one focus, on that file, per move.
TEST_P(LibraryLayoutKeys, EachArrowMovesTheReadersFocusOnce) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    for (int step = 0; step < 2; ++step) {
        accessibility.events.clear();
        key(layout.move);
        QCoreApplication::processEvents();
        const QString file = QString::fromStdString(
            std::filesystem::path(controller->selectedFilePath().toStdString())
                .filename()
                .string());
        ASSERT_FALSE(file.isEmpty()) << "step " << step;
        const QStringList told = accessibility.told();
        const QStringList focus = told.filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_EQ(focus.size(), 1)
            << "step " << step << ": " << told.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(focus.front().startsWith(QStringLiteral("focus ") + file))
            << focus.front().toStdString();
    }
}

// Tab into the files tells the reader where the keyboard is: on a file, or on the list itself
// while no file is the keyboard's yet.
TEST_P(LibraryLayoutKeys, TabIntoTheFilesTellsWhereTheKeyboardIs) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    accessibility.events.clear();
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    QCoreApplication::processEvents();
    const QStringList told = accessibility.told();
    const QStringList focus = told.filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_FALSE(focus.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(focus.back().contains(
        QRegularExpression(QStringLiteral("^focus (Files|alpha.txt|beta.txt|gamma.txt)"))))
        << focus.back().toStdString();
}

// Home and End move the keyboard to the first and the last file and select it, as the arrows do.
TEST_P(LibraryLayoutKeys, HomeAndEndGoToTheFirstAndLastFile) {
    const KeyboardLayoutCase& layout = GetParam();
    open(notesNamed(notes, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    key(layout.move);
    auto* list = qobject_cast<QQuickItem*>(find(layout.list));
    ASSERT_NE(list, nullptr);
    const int count = list->property("count").toInt();
    ASSERT_EQ(count, 5);
    const struct {
        Qt::Key key;
        int index;
    } presses[] = {{Qt::Key_End, count - 1}, {Qt::Key_Home, 0}, {Qt::Key_End, count - 1}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.key == Qt::Key_Home ? "Home" : "End");
        key(press.key);
        EXPECT_EQ(list->property("currentIndex").toInt(), press.index);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(controller->selectedFilePath(), current->property("path").toString());
        EXPECT_EQ(controller->selectedCount(), 1);
    }
}

// Page Down and Page Up move the keyboard a screenful of files on and back, kept within the list,
// and select the file reached, which is in view.
TEST_P(LibraryLayoutKeys, PageDownAndPageUpMoveAScreenfulOfFiles) {
    const KeyboardLayoutCase& layout = GetParam();
    std::vector<std::string> names;
    for (int number = 10; number < 70; ++number)
        names.push_back("note-" + std::to_string(number) + ".txt");
    open(notesNamed(notes, names));
    controller->setLayout(layout.layout);
    settle(*executor);
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    key(layout.move);
    auto* list = qobject_cast<QQuickItem*>(find(layout.list));
    ASSERT_NE(list, nullptr);
    const int count = list->property("count").toInt();
    ASSERT_EQ(count, 60);
    int before = list->property("currentIndex").toInt();
    const struct {
        Qt::Key key;
        bool forward;
    } presses[] = {{Qt::Key_PageDown, true}, {Qt::Key_PageDown, true}, {Qt::Key_PageUp, false}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.forward ? "Page Down" : "Page Up");
        key(press.key);
        const int index = list->property("currentIndex").toInt();
        if (press.forward)
            EXPECT_GT(index, before + 1);
        else
            EXPECT_LT(index, before - 1);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(controller->selectedFilePath(), current->property("path").toString());
        const QRectF shown = current->mapRectToItem(list, current->boundingRect());
        EXPECT_GE(shown.top(), -1.0);
        EXPECT_LE(shown.bottom(), list->height() + 1.0);
        before = index;
    }
    for (int press = 0; press < 40; ++press)
        key(Qt::Key_PageDown);
    EXPECT_EQ(list->property("currentIndex").toInt(), count - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LibraryLayoutKeys,
    ::testing::Values(
        KeyboardLayoutCase{LibraryController::Grid, "library-grid", Qt::Key_Right},
        KeyboardLayoutCase{LibraryController::List, "library-table-rows", Qt::Key_Down},
        KeyboardLayoutCase{LibraryController::Columns, "library-folder-files", Qt::Key_Down}),
    [](const auto& test) {
        return std::string(
            QMetaEnum::fromType<LibraryController::Layout>().valueToKey(test.param.layout));
    });

// The columns' folders take the keyboard with their ring: the arrows, Home and End move to a
// folder and show its files, Return on a folder opens it there, Right goes into the files of the
// folder the keyboard is on and Left comes back to it.
TEST_F(LibraryKeyboardTest, TheColumnsFoldersTakeTheKeyboardAndReturnOpensOne) {
    std::vector<LibraryRecord> records;
    for (const char* path : {"a/one.txt", "b/two.txt", "c/three.txt"}) {
        LibraryRecord record;
        record.name = std::filesystem::path(path).filename().string();
        record.path = notes.createFile(path, "notes");
        record.kind = FileKind::document;
        records.push_back(record);
    }
    open(records);
    controller->setLayout(LibraryController::Columns);
    settle(*executor);
    auto* folders = qobject_cast<QQuickItem*>(find("library-folder-list"));
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(folders->property("count").toInt(), 3);
    ASSERT_TRUE(tabTo(QStringLiteral("library-folder-list")));
    const auto shownFolder = [&] {
        auto* current = folders->property("currentItem").value<QQuickItem*>();
        return current ? current->property("path").toString() : QString();
    };
    const auto ringShown = [&] {
        auto* current = folders->property("currentItem").value<QQuickItem*>();
        if (!current)
            return false;
        for (QQuickItem* child : current->childItems())
            if (child->objectName() == QLatin1String("focus-ring") && child->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(ringShown()) << "the folders took the keyboard without a ring";
    auto* files = qobject_cast<QQuickItem*>(find("library-folder-files"));
    ASSERT_NE(files, nullptr);
    // The folder of the file the files pane lists first, once the pane has laid out the files
    // that came (they arrive as edits, laid out with the next frame).
    const auto listedFolder = [&] {
        QMetaObject::invokeMethod(files, "forceLayout");
        QQuickItem* first = nullptr;
        QMetaObject::invokeMethod(files, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first),
                                  Q_ARG(int, 0));
        const QString path = first ? first->property("path").toString() : QString();
        return path.left(path.lastIndexOf(u'/'));
    };
    const struct {
        Qt::Key key;
        const char* folder;
    } presses[] = {
        {Qt::Key_Down, "b"}, {Qt::Key_End, "c"}, {Qt::Key_Home, "a"}, {Qt::Key_Down, "b"}};
    for (const auto& press : presses) {
        SCOPED_TRACE(press.folder);
        key(press.key);
        const QString folder = QString::fromStdString(notes / press.folder);
        EXPECT_EQ(shownFolder(), folder);
        EXPECT_EQ(listedFolder(), folder) << "the folder the keyboard is on shows its files";
        EXPECT_TRUE(ringShown());
    }
    // Chosen elsewhere (a click on another folder), the folder the keyboard is on opens on Return.
    controller->setFolder(QString::fromStdString(notes / "a"));
    settle(*executor);
    ASSERT_TRUE(folders->hasActiveFocus());
    ASSERT_NE(listedFolder(), shownFolder());
    key(Qt::Key_Return);
    EXPECT_EQ(controller->folder(), shownFolder());
    EXPECT_EQ(listedFolder(), shownFolder());

    // Right, from a folder the keyboard moved to, goes into its files; Left comes back to it.
    key(Qt::Key_Up);
    const QString folder = shownFolder();
    ASSERT_EQ(folder, QString::fromStdString(notes / "a"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settle(*executor);
        return listedFolder() == folder;
    }));
    key(Qt::Key_Right);
    ASSERT_TRUE(files->hasActiveFocus()) << focusName().toStdString();
    auto* fileOn = files->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(fileOn, nullptr);
    EXPECT_EQ(fileOn->property("path").toString(), folder + QStringLiteral("/one.txt"));
    key(Qt::Key_Left);
    EXPECT_TRUE(folders->hasActiveFocus()) << focusName().toStdString();
    EXPECT_EQ(shownFolder(), folder);
    EXPECT_TRUE(ringShown());
}

// A click on another folder takes the keyboard to that folder, with its ring, and leaves no ring
// on a file the details do not show; the keyboard goes on into the folder's files on a file the
// details then show, so that the Menu key opens the menu of the file they name.
TEST_F(LibraryKeyboardTest, AClickedFolderTakesTheKeyboardAndItsFilesKeepToTheDetails) {
    std::vector<LibraryRecord> records;
    for (const char* path : {"a/one.txt", "a/two.txt", "b/three.txt", "b/four.txt"}) {
        LibraryRecord record;
        record.name = std::filesystem::path(path).filename().string();
        record.path = notes.createFile(path, "notes");
        record.kind = FileKind::document;
        records.push_back(record);
    }
    open(records);
    controller->setLayout(LibraryController::Columns);
    settle(*executor);
    auto* folders = qobject_cast<QQuickItem*>(find("library-folder-list"));
    auto* files = qobject_cast<QQuickItem*>(find("library-folder-files"));
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(files, nullptr);
    const auto rowOf = [&](QQuickItem* list, const QString& path) -> QQuickItem* {
        QMetaObject::invokeMethod(list, "forceLayout");
        for (int index = 0; index < list->property("count").toInt(); ++index) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
            if (row && row->property("path").toString() == path)
                return row;
        }
        return nullptr;
    };
    const auto clickOn = [&](QQuickItem* row) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        settle(*executor);
    };
    const auto ringsOn = [&](QQuickItem* list) {
        QStringList shown;
        QMetaObject::invokeMethod(list, "forceLayout");
        for (int index = 0; index < list->property("count").toInt(); ++index) {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(int, index));
            for (QQuickItem* child : row ? row->childItems() : QList<QQuickItem*>())
                if (child->objectName() == QLatin1String("focus-ring") && child->isVisible())
                    shown << row->property("path").toString();
        }
        return shown;
    };
    const QString folderA = QString::fromStdString(notes / "a");
    const QString folderB = QString::fromStdString(notes / "b");
    controller->setFolder(folderA);
    settle(*executor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(files, folderA + "/two.txt") != nullptr; }));
    clickOn(rowOf(files, folderA + "/two.txt"));
    ASSERT_EQ(controller->selectedFilePath(), folderA + "/two.txt");
    ASSERT_TRUE(files->hasActiveFocus());

    QQuickItem* folderRow = rowOf(folders, folderB);
    ASSERT_NE(folderRow, nullptr);
    clickOn(folderRow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(files, folderB + "/four.txt") != nullptr; }));
    EXPECT_TRUE(folders->hasActiveFocus()) << focusName().toStdString();
    auto* folderOn = folders->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(folderOn, nullptr);
    EXPECT_EQ(folderOn->property("path").toString().toStdString(), folderB.toStdString());
    EXPECT_EQ(ringsOn(folders), QStringList{folderB});
    EXPECT_EQ(ringsOn(files), QStringList{}) << "a ring on a file the details do not name";

    key(Qt::Key_Right);
    ASSERT_TRUE(files->hasActiveFocus()) << focusName().toStdString();
    auto* fileOn = files->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(fileOn, nullptr);
    const QString keyboardFile = fileOn->property("path").toString();
    EXPECT_TRUE(keyboardFile.startsWith(folderB + "/")) << keyboardFile.toStdString();
    EXPECT_EQ(controller->selectedFilePath().toStdString(), keyboardFile.toStdString())
        << "the details name another file";
    EXPECT_EQ(ringsOn(files), QStringList{keyboardFile});
    key(Qt::Key_Menu);
    QObject* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("path").toString().toStdString(), keyboardFile.toStdString());
    key(Qt::Key_Escape);

    // Back on the folders, a click on a file of another folder: that file is selected and the
    // keyboard's, and a reader hears of it alone, of no file the keyboard passed on its way.
    clickOn(rowOf(folders, folderA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(files, folderA + "/one.txt") != nullptr; }));
    ASSERT_TRUE(folders->hasActiveFocus());
    const QString clicked = folderA + "/one.txt";
    accessibility.events.clear();
    clickOn(rowOf(files, clicked));
    EXPECT_EQ(controller->selectedFilePath().toStdString(), clicked.toStdString());
    fileOn = files->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(fileOn, nullptr);
    EXPECT_EQ(fileOn->property("path").toString().toStdString(), clicked.toStdString());
    for (const QString& line : accessibility.told()) {
        if (line.startsWith(QStringLiteral("focus ")) && line.contains(QStringLiteral(".txt"))) {
            EXPECT_TRUE(line.contains(QStringLiteral("one.txt"))) << line.toStdString();
        }
    }
}

// A file selected in another layout, in a folder the columns do not show first: the keyboard
// enters the columns' files on that file, in its folder, and the selection stays.
TEST_F(LibraryKeyboardTest, TheColumnsEnterOnTheFileSelectedInAnotherLayout) {
    std::vector<LibraryRecord> records;
    for (const char* path : {"a/one.txt", "a/two.txt", "b/three.txt", "b/four.txt"}) {
        LibraryRecord record;
        record.name = std::filesystem::path(path).filename().string();
        record.path = notes.createFile(path, "notes");
        record.kind = FileKind::document;
        records.push_back(record);
    }
    open(records);
    controller->setLayout(LibraryController::Columns);
    settle(*executor);
    const QString folderB = QString::fromStdString(notes / "b");
    const QString wanted = folderB + "/four.txt";
    controller->select(wanted, false);
    settle(*executor);
    auto* files = qobject_cast<QQuickItem*>(find("library-folder-files"));
    ASSERT_NE(files, nullptr);
    const auto firstListed = [&] {
        QMetaObject::invokeMethod(files, "forceLayout");
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(files, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, 0));
        return row ? row->property("path").toString() : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstListed().isEmpty(); }));
    ASSERT_FALSE(firstListed().startsWith(folderB + "/")) << "the columns show its folder first";

    ASSERT_TRUE(tabTo(QStringLiteral("library-folder-files")));
    auto* fileOn = files->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(fileOn, nullptr);
    EXPECT_EQ(fileOn->property("path").toString().toStdString(), wanted.toStdString());
    EXPECT_EQ(controller->selectedFilePath().toStdString(), wanted.toStdString());
    EXPECT_EQ(controller->folder().toStdString(), folderB.toStdString());
}

// The keyboard left the table far down one view of the library; Tab into the table of another view
// (the sidebar chose Images) tells of that view's files, never of a row the keyboard left behind
// out of sight.
TEST_F(LibraryKeyboardTest, TabIntoTheTableOfAnotherViewTellsOfItsOwnFiles) {
    std::vector<std::string> names;
    for (int number = 10; number < 50; ++number)
        names.push_back("note-" + std::to_string(number) + ".txt");
    std::vector<LibraryRecord> records = notesNamed(notes, names);
    for (const char* picture : {"pic-a.png", "pic-b.png", "pic-c.png"}) {
        LibraryRecord record;
        record.name = picture;
        record.path = notes.createFile(picture, "png");
        record.kind = FileKind::image;
        records.push_back(record);
    }
    open(records);
    controller->setLayout(LibraryController::List);
    settle(*executor);
    ASSERT_TRUE(tabTo(QStringLiteral("library-table-rows")));
    for (int step = 0; step < 30; ++step)
        key(Qt::Key_Down);
    controller->clearSelection();
    settle(*executor);
    auto* picker = qobject_cast<QQuickItem*>(find("library-view-list"));
    ASSERT_NE(picker, nullptr);
    picker->forceActiveFocus(Qt::TabFocusReason);
    source.setLibraryKind(FileKind::image);
    settle(*executor);
    auto* table = qobject_cast<QQuickItem*>(find("library-table-rows"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->property("count").toInt() == 3; }));
    accessibility.events.clear();
    ASSERT_TRUE(tabTo(QStringLiteral("library-table-rows")));
    QCoreApplication::processEvents();
    const QStringList told = accessibility.told();
    const QStringList focus = told.filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_FALSE(focus.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(focus.back().contains(QRegularExpression(QStringLiteral("^focus (Files|pic-)"))))
        << focus.back().toStdString();
    if (auto* current = table->property("currentItem").value<QQuickItem*>()) {
        const QRectF shown = current->mapRectToItem(table, current->boundingRect());
        EXPECT_GE(shown.top(), -1.0);
        EXPECT_LE(shown.bottom(), table->height() + 1.0);
    }
}

// Files in two folders, `perFolder` each, newest first in the order they are named: `a/` holds
// the newer half, `b/` the older.
std::vector<LibraryRecord> filesInTwoFolders(const TempDir& notes, int perFolder) {
    std::vector<LibraryRecord> records;
    for (const char* folder : {"a", "b"}) {
        for (int number = 0; number < perFolder; ++number) {
            LibraryRecord record;
            record.name = "note-" + std::to_string(100 + number) + ".txt";
            record.path = notes.createFile(std::string(folder) + "/" + record.name, "notes");
            record.kind = FileKind::document;
            record.size = 2000;
            record.modifiedAt = 1'000'000 - static_cast<double>(records.size());
            records.push_back(record);
        }
    }
    return records;
}

// Where the row of `list` the keyboard is on stands in its view: whether all of it shows.
bool currentRowInView(QQuickItem* list) {
    auto* current = list->property("currentItem").value<QQuickItem*>();
    if (!current)
        return false;
    const QRectF shown = current->mapRectToItem(list, current->boundingRect());
    return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
}

// The table, left for the columns and shown again: Tab enters it on a row in view, the selected
// file's when one is selected (in the columns meanwhile, or before), else where it left, and a
// reader hears that row.
struct ColumnsVisitCase {
    const char* name;
    // What the user does in the columns, with the keyboard far down the table before.
    std::function<void(LibraryKeyboardTest&)> inTheColumns;
    const char* landsOn; // the file the keyboard enters the table on
};

void PrintTo(const ColumnsVisitCase& visit, std::ostream* out) {
    *out << visit.name;
}

class TableAfterTheColumns : public LibraryKeyboardTest,
                             public ::testing::WithParamInterface<ColumnsVisitCase> {};

TEST_P(TableAfterTheColumns, TabEntersTheTableOnARowInView) {
    const ColumnsVisitCase& visit = GetParam();
    open(filesInTwoFolders(notes, 40));
    controller->setLayout(LibraryController::List);
    settle(*executor);
    auto* table = qobject_cast<QQuickItem*>(find("library-table-rows"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->property("count").toInt() == 80; }));
    ASSERT_TRUE(tabTo(QStringLiteral("library-table-rows")));
    for (int step = 0; step < 36; ++step)
        key(Qt::Key_Down);
    ASSERT_EQ(controller->selectedFilePath().toStdString(), notes / "a/note-135.txt");
    ASSERT_TRUE(drawFrames(window.get()));
    // The arrows glide the rows after the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentRowInView(table); }));

    auto* picker = qobject_cast<QQuickItem*>(find("library-view-list"));
    ASSERT_NE(picker, nullptr);
    picker->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    ASSERT_EQ(controller->layout(), LibraryController::Columns);
    visit.inTheColumns(*this);
    settle(*executor);
    key(Qt::Key_Left);
    ASSERT_EQ(controller->layout(), LibraryController::List);
    settle(*executor);

    accessibility.events.clear();
    ASSERT_TRUE(tabTo(QStringLiteral("library-table-rows")));
    const QString expected = QString::fromStdString(notes / visit.landsOn);
    auto* current = table->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr) << "the keyboard entered on no row";
    EXPECT_EQ(current->property("path").toString().toStdString(), expected.toStdString());
    // In view as a reader is told of it, and still once the window has drawn it.
    EXPECT_TRUE(currentRowInView(table)) << "the row the keyboard entered on is out of view";
    ASSERT_TRUE(drawFrames(window.get()));
    EXPECT_TRUE(currentRowInView(table)) << "the rows moved the keyboard's row out of view";
    const QStringList focus =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_TRUE(focus.back().contains(expected.mid(expected.lastIndexOf(u'/') + 1)))
        << focus.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Visits, TableAfterTheColumns,
    ::testing::Values(
        ColumnsVisitCase{"NothingDoneThere", [](LibraryKeyboardTest&) {}, "a/note-135.txt"},
        ColumnsVisitCase{"AFileOfAnotherFolderSelected",
                         [](LibraryKeyboardTest& fixture) {
                             fixture.controller->select(
                                 QString::fromStdString(fixture.notes / "b/note-130.txt"), false);
                         },
                         "b/note-130.txt"}),
    [](const auto& test) { return std::string(test.param.name); });

// A click on a folder in the columns makes the folder what the details and the selection follow,
// as the keyboard moves there: no file of another folder stays selected, and Right or Return
// enters the folder's files on its first file, wherever the keyboard was in the files of the
// folder before.
TEST_F(LibraryKeyboardTest, AClickedFolderLetsGoOfTheFileOfAnotherFolderAndTheKeysEnterItsFirst) {
    std::vector<LibraryRecord> records = filesInTwoFolders(notes, 6);
    // The second folder is itself a file of the library, listed with the first one's files.
    LibraryRecord folderB;
    folderB.name = "b";
    folderB.path = notes / "b";
    folderB.kind = FileKind::folder;
    folderB.modifiedAt = 1;
    records.push_back(folderB);
    open(records);
    controller->setLayout(LibraryController::Columns);
    settle(*executor);
    auto* folders = qobject_cast<QQuickItem*>(find("library-folder-list"));
    auto* files = qobject_cast<QQuickItem*>(find("library-folder-files"));
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(files, nullptr);
    const auto rowAt = [&](QQuickItem* list, int index) {
        QMetaObject::invokeMethod(list, "forceLayout");
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, index));
        return row;
    };
    const auto rowOf = [&](QQuickItem* list, const QString& path) -> QQuickItem* {
        for (int index = 0; index < list->property("count").toInt(); ++index)
            if (QQuickItem* row = rowAt(list, index);
                row && row->property("path").toString() == path)
                return row;
        return nullptr;
    };
    const auto clickOn = [&](QQuickItem* row) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        settle(*executor);
    };
    const struct {
        const char* folder;
        QString selectedAfter; // what the details name once the folder is clicked
    } clicks[] = {
        {"b", QString::fromStdString(notes / "b")}, // a folder the library lists
        {"a", QString()},                           // a connected folder's own: nothing selected
    };
    for (const auto& [click, entry] :
         {std::pair(clicks[0], Qt::Key_Right), std::pair(clicks[1], Qt::Key_Right),
          std::pair(clicks[0], Qt::Key_Return), std::pair(clicks[1], Qt::Key_Return)}) {
        SCOPED_TRACE(std::string(click.folder) + (entry == Qt::Key_Right ? " Right" : " Return"));
        const QString other =
            QString::fromStdString(notes / (click.folder == std::string("b") ? "a" : "b"));
        const QString folder = QString::fromStdString(notes / click.folder);
        controller->setFolder(other);
        settle(*executor);
        // The keyboard on the fourth file of the other folder, selected.
        QQuickItem* fourth = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            fourth = rowAt(files, 3);
            return fourth && fourth->property("path").toString().startsWith(other + "/");
        }));
        clickOn(fourth);
        ASSERT_TRUE(files->hasActiveFocus());
        ASSERT_EQ(controller->selectedFilePath(), fourth->property("path").toString());

        QQuickItem* folderRow = rowOf(folders, folder);
        ASSERT_NE(folderRow, nullptr);
        clickOn(folderRow);
        ASSERT_TRUE(folders->hasActiveFocus()) << focusName().toStdString();
        EXPECT_EQ(controller->selectedFilePath().toStdString(), click.selectedAfter.toStdString())
            << "the details name a file of another folder";
        EXPECT_EQ(controller->selectedCount(), click.selectedAfter.isEmpty() ? 0 : 1);

        accessibility.events.clear();
        key(entry);
        ASSERT_TRUE(files->hasActiveFocus()) << focusName().toStdString();
        QQuickItem* first = rowAt(files, 0);
        ASSERT_NE(first, nullptr);
        auto* fileOn = files->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(fileOn, nullptr);
        EXPECT_EQ(fileOn->property("path").toString().toStdString(),
                  first->property("path").toString().toStdString());
        EXPECT_EQ(controller->selectedFilePath().toStdString(),
                  first->property("path").toString().toStdString());
        // A reader hears the file the keyboard landed on.
        const QStringList focus =
            accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_TRUE(focus.back().contains(first->property("name").toString()))
            << focus.back().toStdString();
        key(Qt::Key_Left);
    }
}

// Tab enters the files on the selected one, where the inspector already is, and the arrows go on
// from it.
class LibraryEntryKeys : public LibraryKeyboardTest,
                         public ::testing::WithParamInterface<KeyboardLayoutCase> {};

TEST_P(LibraryEntryKeys, TheKeyboardEntersTheFilesOnTheSelectedOne) {
    const KeyboardLayoutCase& layout = GetParam();
    open();
    controller->setLayout(layout.layout);
    settle(*executor);
    controller->select(notePath("beta.txt"), false);
    settle(*executor);
    ASSERT_EQ(controller->selectedFilePath(), notePath("beta.txt"));
    ASSERT_TRUE(tabTo(QString::fromLatin1(layout.list)));
    auto* list = qobject_cast<QQuickItem*>(find(layout.list));
    ASSERT_NE(list, nullptr);
    auto* current = list->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(current, nullptr) << "the keyboard is on no file";
    EXPECT_EQ(current->property("path").toString(), notePath("beta.txt"));
    key(layout.move);
    EXPECT_EQ(controller->selectedFilePath(), notePath("gamma.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LibraryEntryKeys,
    ::testing::Values(KeyboardLayoutCase{LibraryController::Grid, "library-grid", Qt::Key_Right},
                      KeyboardLayoutCase{LibraryController::List, "library-table-rows",
                                         Qt::Key_Down}),
    [](const auto& test) {
        return std::string(
            QMetaEnum::fromType<LibraryController::Layout>().valueToKey(test.param.layout));
    });

// Saved, the search is heard once where the library tells its outcomes, as the keyboard comes
// back to "Save search": it only gains an entry in the sidebar, out of sight.
TEST_F(LibraryKeyboardTest, TheSaveSearchSheetIsFilledAndSavedByKeyboard) {
    source.queryText = QStringLiteral("alpha");
    source.resultsList = asResults(threeFiles(notes));
    open();
    ASSERT_TRUE(tabTo(QStringLiteral("library-save-search")));
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == QLatin1String("save-search-name"); }))
        << "the sheet did not take the focus: " << focusName().toStdString();
    key(Qt::Key_A, Qt::ControlModifier); // the field starts with the search; write over it
    type(QStringLiteral("Alphas"));
    EXPECT_EQ(controller->saveName(), QStringLiteral("Alphas"));
    ASSERT_TRUE(tabTo(QStringLiteral("save-search-save")));
    key(Qt::Key_Return);
    EXPECT_EQ(source.saved, std::vector<QString>{QStringLiteral("Alphas")});
    EXPECT_FALSE(controller->saving());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return focusName() == QLatin1String("library-save-search");
    })) << "the focus did not come back: "
        << focusName().toStdString();
    const QString told = QStringLiteral("Search saved as \u201cAlphas\u201d");
    auto* line = qobject_cast<QQuickItem*>(find("library-action-outcome"));
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }));
    EXPECT_EQ(line->property("text").toString(), told);
    ASSERT_TRUE(drawFrames(window.get()));
    EXPECT_EQ(accessibility.heardAlerts().filter(QStringLiteral("saved")).join(u" | "), told);
}

// The name offered is selected, so typing replaces it, and Return in the field saves.
TEST_F(LibraryKeyboardTest, TheSavedSearchNameIsTypedOverAndReturnSaves) {
    source.queryText = QStringLiteral("invoice");
    source.resultsList = asResults(threeFiles(notes));
    open();
    ASSERT_TRUE(tabTo(QStringLiteral("library-save-search")));
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == QLatin1String("save-search-name"); }));
    type(QStringLiteral("My invoices"));
    EXPECT_EQ(controller->saveName(), QStringLiteral("My invoices"));
    key(Qt::Key_Return);
    EXPECT_EQ(source.saved, std::vector<QString>{QStringLiteral("My invoices")});
    EXPECT_FALSE(controller->saving());
}

// The page's title is a heading, and "Select files" answers a screen reader's Press.
TEST_F(LibraryKeyboardTest, TheTitleIsAHeadingAndSelectFilesAnswersPress) {
    open();
    auto* title = qobject_cast<QQuickItem*>(find("library-title"));
    ASSERT_NE(title, nullptr);
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), controller->title());

    auto* selectFiles = qobject_cast<QQuickItem*>(find("select-multiple-files"));
    ASSERT_NE(selectFiles, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(selectFiles);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle(*executor);
    EXPECT_TRUE(controller->selectingFiles());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle(*executor);
    EXPECT_FALSE(controller->selectingFiles());
}

TEST_F(LibraryKeyboardTest, TheFilterSheetIsFilledAndAppliedByKeyboard) {
    source.queryText = QStringLiteral("alpha");
    source.resultsList = asResults(threeFiles(notes));
    open();
    ASSERT_TRUE(tabTo(QStringLiteral("library-edit-filters")));
    key(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == QLatin1String("filter-words"); }))
        << "the sheet did not take the focus: " << focusName().toStdString();
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("budget"));
    ASSERT_TRUE(tabTo(QStringLiteral("filter-apply")));
    key(Qt::Key_Return);
    EXPECT_FALSE(controller->editingFilters());
    EXPECT_TRUE(source.queryText.contains(QStringLiteral("budget")) &&
                !source.queryText.contains(QStringLiteral("alpha")))
        << source.queryText.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return focusName() == QLatin1String("library-edit-filters");
    })) << focusName().toStdString();
}

TEST_F(LibraryKeyboardTest, EveryControlOfTheLibraryHasARoleAndAName) {
    open();
    for (const LibraryController::Layout layout :
         {LibraryController::Grid, LibraryController::List, LibraryController::Columns}) {
        controller->setLayout(layout);
        settle(*executor);
        const auto tree = accessibleTree(window.get());
        const char* layoutName =
            QMetaEnum::fromType<LibraryController::Layout>().valueToKey(layout);
        printWhenAsked(layoutName, tree);
        EXPECT_TRUE(unnamedControls(tree).empty())
            << layoutName << ": " << ::testing::PrintToString(unnamedControls(tree));
        // The layout segments read as radio buttons, exactly one of them checked.
        int checked = 0;
        for (const char* segment :
             {"library-view-grid", "library-view-list", "library-view-columns"}) {
            const AccessibleNode* node = nodeOf(tree, find(segment));
            ASSERT_NE(node, nullptr) << segment;
            EXPECT_EQ(node->role, QAccessible::RadioButton) << segment;
            checked += node->state.checked ? 1 : 0;
        }
        EXPECT_EQ(checked, 1) << layoutName;
    }
    // Files read with their state: the selected one says so.
    controller->setLayout(LibraryController::List);
    source.setSelectedIDs({notes / "beta.txt"});
    settle(*executor);
    const auto tree = accessibleTree(window.get());
    int rows = 0;
    for (const AccessibleNode& node : tree)
        if (node.role == QAccessible::Row) {
            ++rows;
            EXPECT_EQ(node.state.selected, node.name.startsWith(QStringLiteral("beta.txt")))
                << node.name.toStdString();
        }
    EXPECT_EQ(rows, 3);
}

// Two files of one name in two folders read differently in the grid, and the columns' list of
// files is named by the folder it lists.
TEST_F(LibraryKeyboardTest, FilesAndListsAreNamedByTheirFolders) {
    std::vector<LibraryRecord> records = notesNamed(notes, {"notes/report.txt"});
    records.front().name = "report.txt";
    LibraryRecord other = records.front();
    other.path = notes.createFile("work/report.txt", "notes");
    records.push_back(other);
    open(records);
    auto tree = accessibleTree(window.get());
    QStringList tiles;
    for (const AccessibleNode& node : tree)
        if (node.role == QAccessible::ListItem &&
            node.name.startsWith(QStringLiteral("report.txt")))
            tiles << node.name;
    ASSERT_EQ(tiles.size(), 2) << tiles.join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(tiles[0], tiles[1]) << "two files of one name sound alike";
    const QString both = tiles.join(QStringLiteral(" | "));
    EXPECT_TRUE(both.contains(QStringLiteral("report.txt, notes, ")) &&
                both.contains(QStringLiteral("report.txt, work, ")))
        << both.toStdString();

    controller->setLayout(LibraryController::Columns);
    settle(*executor);
    tree = accessibleTree(window.get());
    const AccessibleNode* files = nodeOf(tree, find("library-folder-files"));
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->name == QStringLiteral("Files in notes") ||
                files->name == QStringLiteral("Files in work"))
        << files->name.toStdString();
}

// Every popup of the page reads as a named menu or dialog with named entries, as it opens: the
// file menu by the file's name, the sheets by their titles; the sort box says its choice and the
// scroll bars what they scroll.
TEST_F(LibraryKeyboardTest, EveryPopupReadsAsANamedMenuOrDialog) {
    open();
    auto tree = accessibleTree(window.get());
    const AccessibleNode* sort = nodeOf(tree, find("library-ordering"));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->name, QStringLiteral("Sort"));
    const AccessibleNode* choice = nodeOf(tree, find("kit-combo-value"));
    ASSERT_NE(choice, nullptr) << "the sort box does not say its choice";
    EXPECT_EQ(choice->name, controller->ordering());
    const AccessibleNode* scrollBar =
        nodeNamed(tree, QAccessible::ScrollBar, QStringLiteral("Files"));
    EXPECT_NE(scrollBar, nullptr) << "the grid's scroll bar is not named";

    ASSERT_TRUE(tabTo(QStringLiteral("library-grid")));
    key(Qt::Key_Right);
    key(Qt::Key_Menu);
    ASSERT_NE(openMenu(), nullptr);
    const QString file = QString::fromStdString(
        std::filesystem::path(controller->selectedFilePath().toStdString()).filename().string());
    tree = accessibleTree(window.get());
    printWhenAsked("file menu", tree);
    const AccessibleNode* menu = nodeNamed(tree, QAccessible::PopupMenu, file);
    ASSERT_NE(menu, nullptr) << "the file menu is not named by its file";
    const AccessibleNode* openEntry = nodeOf(tree, find("file-menu-open"));
    ASSERT_NE(openEntry, nullptr) << "the menu's entries are not in the tree";
    EXPECT_EQ(openEntry->role, QAccessible::MenuItem);
    EXPECT_TRUE(openEntry->path.starts_with(menu->path));
    std::vector<AccessibleNode> entries;
    for (const AccessibleNode& node : tree)
        if (node.path.starts_with(menu->path))
            entries.push_back(node);
    EXPECT_TRUE(unnamedControls(entries).empty())
        << ::testing::PrintToString(unnamedControls(entries));
    key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }));

    struct SheetCase {
        const char* sheet;
        const char* title;
        const char* button; // the sheet's last control, inside its dialog
        std::function<void()> show, hide;
    };
    const std::vector<SheetCase> sheets = {
        {"save-search-sheet", "Save this search", "save-search-save",
         [&] { controller->setSaving(true); }, [&] { controller->setSaving(false); }},
        {"filter-editor-sheet", "Narrow your search", "filter-apply",
         [&] { controller->setEditingFilters(true); },
         [&] { controller->setEditingFilters(false); }},
    };
    for (const SheetCase& c : sheets) {
        c.show();
        QObject* sheet = find(c.sheet);
        ASSERT_NE(sheet, nullptr) << c.sheet;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); })) << c.sheet;
        // The sheet grows into place as it opens; its controls join the tree as they appear.
        const auto inTree = [&] {
            tree = accessibleTree(window.get());
            return nodeOf(tree, find(c.button)) != nullptr;
        };
        EXPECT_TRUE(QTest::qWaitFor(inTree)) << c.button << " is not in the tree";
        printWhenAsked(c.sheet, tree);
        const AccessibleNode* dialog =
            nodeNamed(tree, QAccessible::Dialog, QString::fromUtf8(c.title));
        ASSERT_NE(dialog, nullptr) << c.sheet << " is not a dialog named by its title";
        std::vector<AccessibleNode> inside;
        for (const AccessibleNode& node : tree)
            if (node.path.starts_with(dialog->path))
                inside.push_back(node);
        EXPECT_NE(nodeOf(inside, find(c.button)), nullptr)
            << c.button << " is not inside its dialog";
        EXPECT_TRUE(unnamedControls(inside).empty())
            << c.sheet << ": " << ::testing::PrintToString(unnamedControls(inside));
        c.hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    }
}

} // namespace
} // namespace tamrel::test

#include "LibraryKeyboardTest.moc"
