// Where the keyboard is after the section changes. A page shown from elsewhere (a command and
// its keys, the Navigate menu, a control of another page, the header's way home) takes it on its
// list of files, on the file it shows, or on its first control when it lists none; the arrows then
// move in that list, never in the sidebar. The sidebar's rows keep it, on the entry of the section
// chosen, and so does the header's search field as the user types. A list that the library fills
// with other files (another entry of the sidebar) is entered from its start, in view.

#include "index/IndexStore.h"
#include "model/AppProjects.h"
#include "model/VaultModel.h"
#include "scaffold/AppContext.h"
#include "screens/vault/VaultScreenFixture.h"
#include "support/AppModelTestAccess.h"
#include "support/ManualClock.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

// The main window over a folder of notes, downloaded from one site and linked in one project, so
// that every page a section change leads to lists files.
struct ArrivalWindow {
    ModelHarness models;
    AppModel* model = nullptr;
    std::unique_ptr<AppShell> shell;
    // A vault not created yet, which the vault's page opens as the application's does: its state
    // is read on the vault's worker when the page first asks.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<VaultModel> vault;
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    // With `vaultPassword`, the vault is created with it first, and locked.
    explicit ArrivalWindow(int files = 3, const std::string& vaultPassword = {}) {
        const std::string docs = models.connect({"Docs"}).front();
        for (int index = 0; index < files; ++index)
            models.home.createFile("Docs/note" + std::to_string(index) + ".txt", "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        IndexStore& store = *AppModelTestAccess::store(*model);
        Date when = 2000;
        for (const LibraryRecord& scanned : *model->files()) {
            FileRecord file = scanned.toFileRecord("words");
            file.sourceURL = "https://github.com/notes/releases";
            file.downloadedAt = when;
            when += 100;
            store.upsert(file);
        }
        model->refresh();
        models.settle();
        model->projects()->createSpace(QStringLiteral("Trip"));
        std::vector<LibraryRecord> all(model->files()->begin(), model->files()->end());
        model->projects()->addToSpace(all, model->projects()->spaces().front());
        models.settle();
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        if (!vaultPassword.empty())
            QuickVaultStore(models.dataDirectory + "/Vault").create(vaultPassword);
        vault = std::make_unique<VaultModel>(
            std::make_unique<QuickVaultStore>(models.dataDirectory + "/Vault"), clock);
        AppContext::attachVault(harness.engine(), vault.get());
        window = showMainWindow(harness, model, shell.get());
        if (!window)
            return;
        window->resize(1400, 900);
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    ~ArrivalWindow() { clock->wakeAll(); }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    QObject* page() const { return loadedPage(window); }
    // Runs the model's queued work between short turns of the event loop until `condition` holds.
    bool waitFor(const std::function<bool()>& condition, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            models.settle();
            MainWindowFixture::settleEvents();
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
    }
    void settle() {
        for (int round = 0; round < 4; ++round) {
            models.settle();
            MainWindowFixture::settleEvents();
            QTest::qWait(0);
        }
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
        settle();
    }
    // Shows `section` as the sidebar would, and waits for its page, named `name`.
    bool show(AppSection section, const char* name) {
        model->setSection(section);
        return waitFor([&] {
            QObject* shown = page();
            return shown && shown->objectName() == QLatin1String(name);
        });
    }

    // Whether the item with the keyboard is, or lies in, the one named `name`.
    bool keyboardWithin(const char* name) const {
        for (QQuickItem* at = window->activeFocusItem(); at; at = at->parentItem())
            if (at->objectName() == QLatin1String(name))
                return true;
        return false;
    }
};

void pressOn(ArrivalWindow& w, const char* name, int key) {
    QQuickItem* target = nullptr;
    ASSERT_TRUE(w.waitFor([&] { return (target = w.item(name)) && target->isVisible(); })) << name;
    target->forceActiveFocus(Qt::TabFocusReason);
    w.key(key);
}

void doubleClickOn(ArrivalWindow& w, const char* name) {
    QQuickItem* target = nullptr;
    ASSERT_TRUE(w.waitFor([&] { return (target = w.item(name)) && target->isVisible(); })) << name;
    ASSERT_TRUE(drawFrames(w.window));
    const QPoint at =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseDClick(w.window, Qt::LeftButton, {}, at);
    w.settle();
}

// The sidebar's entry `entry` holds the keyboard, as after choosing it there.
void onSidebarEntry(ArrivalWindow& w, const char* entry) {
    QQuickItem* row = nullptr;
    ASSERT_TRUE(w.waitFor([&] { return (row = w.item(entry)) && row->isVisible(); })) << entry;
    row->forceActiveFocus(Qt::TabFocusReason);
    w.settle();
}

using ArrivalStep = std::function<void(ArrivalWindow&)>;

// Where the user stands first: a file of `page`'s list chosen through its controller (named
// `controller`, which selects by `selectName`), and a button of that file's details pane holding
// the keyboard.
ArrivalStep onTheDetailsOf(AppSection section, const char* page, const char* controller,
                           const char* selectName) {
    return [=](ArrivalWindow& w) {
        ASSERT_TRUE(w.show(section, page));
        QObject* screen = nullptr;
        ASSERT_TRUE(w.waitFor([&] { return (screen = w.find(controller)) != nullptr; }));
        const QString first = QString::fromStdString(w.model->files()->front().path);
        // Chosen again until the page lists it: its files may come after the page.
        QQuickItem* open = nullptr;
        ASSERT_TRUE(w.waitFor([&] {
            QMetaObject::invokeMethod(screen, selectName, Q_ARG(QString, first));
            return (open = w.item("inspector-open")) && open->isVisible();
        }));
        open->forceActiveFocus(Qt::TabFocusReason);
        w.settle();
        ASSERT_EQ(w.window->activeFocusItem(), open);
    };
}

ArrivalStep pressKeys(const char* sequence) {
    return [sequence](ArrivalWindow& w) {
        QTest::keySequence(w.window, QKeySequence(QString::fromLatin1(sequence)));
        w.settle();
    };
}

ArrivalStep menuCommand(const char* command) {
    return [command](ArrivalWindow& w) {
        QObject* found = w.find(command);
        ASSERT_NE(found, nullptr) << command;
        QMetaObject::invokeMethod(found, "trigger");
        w.settle();
    };
}

// Where the user stands first: the section and the sidebar entry that holds the keyboard.
ArrivalStep standing(AppSection section, const char* page, const char* entry) {
    return [=](ArrivalWindow& w) {
        ASSERT_TRUE(w.show(section, page));
        onSidebarEntry(w, entry);
    };
}

enum class Lands {
    onAFile,      // on a file of the list named by `keyboardIn`
    inThePage,    // on a control of the page (its first, or its list with no file)
    onTheSidebar, // on the sidebar's entry named by `keyboardIn`
    inTheField,   // in the header's search field
};

struct WayIn {
    const char* name;
    ArrivalStep before;
    ArrivalStep go;
    AppSection section;
    const char* page;
    Lands lands;
    const char* keyboardIn;
};

void PrintTo(const WayIn& way, std::ostream* out) {
    *out << way.name;
}

const WayIn kWaysIn[] = {
    {"Ctrl1FromTheSidebar", standing(AppSection::timeline, "timeline-page", "navigation-spaces"),
     pressKeys("Ctrl+1"), AppSection::overview, "home-page", Lands::onAFile, "home-recent"},
    {"Ctrl2FromTheSidebar", standing(AppSection::overview, "home-page", "navigation-overview"),
     pressKeys("Ctrl+2"), AppSection::files, "library-page", Lands::onAFile, "library-grid"},
    {"Ctrl2OverAHeaderSearch",
     [](ArrivalWindow& w) {
         ASSERT_TRUE(w.show(AppSection::overview, "home-page"));
         QMetaObject::invokeMethod(w.find("header-bar"), "focusSearch");
         for (const char letter : std::string("note"))
             QTest::keyClick(w.window, letter);
         ASSERT_TRUE(w.waitFor([&] { return w.model->section() == AppSection::files; }));
     },
     pressKeys("Ctrl+2"), AppSection::files, "library-page", Lands::onAFile, "library-grid"},
    {"Ctrl1FromTheLibraryDetails",
     onTheDetailsOf(AppSection::files, "library-page", "library-controller", "selectClicked"),
     pressKeys("Ctrl+1"), AppSection::overview, "home-page", Lands::onAFile, "home-recent"},
    {"Ctrl2FromTheLibraryDetails",
     onTheDetailsOf(AppSection::files, "library-page", "library-controller", "selectClicked"),
     pressKeys("Ctrl+2"), AppSection::files, "library-page", Lands::onAFile, "library-grid"},
    {"Ctrl2FromTheDetailsOfASearch",
     [](ArrivalWindow& w) {
         ASSERT_TRUE(w.show(AppSection::overview, "home-page"));
         QMetaObject::invokeMethod(w.find("header-bar"), "focusSearch");
         for (const char letter : std::string("note"))
             QTest::keyClick(w.window, letter);
         ASSERT_TRUE(w.waitFor([&] { return w.model->section() == AppSection::files; }));
         onTheDetailsOf(AppSection::files, "library-page", "library-controller",
                        "selectClicked")(w);
     },
     pressKeys("Ctrl+2"), AppSection::files, "library-page", Lands::onAFile, "library-grid"},
    {"Ctrl1FromTheDownloadsDetails",
     onTheDetailsOf(AppSection::downloads, "downloads-page", "downloads-controller", "selectFile"),
     pressKeys("Ctrl+1"), AppSection::overview, "home-page", Lands::onAFile, "home-recent"},
    {"Ctrl2FromTheDownloadsDetails",
     onTheDetailsOf(AppSection::downloads, "downloads-page", "downloads-controller", "selectFile"),
     pressKeys("Ctrl+2"), AppSection::files, "library-page", Lands::onAFile, "library-grid"},
    {"Ctrl4FromTheDownloadsDetails",
     onTheDetailsOf(AppSection::downloads, "downloads-page", "downloads-controller", "selectFile"),
     pressKeys("Ctrl+4"), AppSection::timeline, "timeline-page", Lands::onAFile, "timeline-list"},
    {"Ctrl3FromTheSidebar", standing(AppSection::overview, "home-page", "navigation-overview"),
     pressKeys("Ctrl+3"), AppSection::spaces, "projects-page", Lands::inThePage, "project-list"},
    {"Ctrl4FromTheSidebar", standing(AppSection::overview, "home-page", "navigation-overview"),
     pressKeys("Ctrl+4"), AppSection::timeline, "timeline-page", Lands::onAFile, "timeline-list"},
    {"Ctrl4FromTheHeader",
     [](ArrivalWindow& w) {
         ASSERT_TRUE(w.show(AppSection::overview, "home-page"));
         QMetaObject::invokeMethod(w.find("header-bar"), "focusSearch");
         w.settle();
     },
     pressKeys("Ctrl+4"), AppSection::timeline, "timeline-page", Lands::onAFile, "timeline-list"},
    {"NavigateMenuTimeline", standing(AppSection::overview, "home-page", "navigation-overview"),
     menuCommand("navigate-timeline"), AppSection::timeline, "timeline-page", Lands::onAFile,
     "timeline-list"},
    {"NavigateMenuAllFiles", standing(AppSection::timeline, "timeline-page", "navigation-spaces"),
     menuCommand("navigate-files"), AppSection::files, "library-page", Lands::onAFile,
     "library-grid"},
    {"SettingsByItsKeys", standing(AppSection::overview, "home-page", "navigation-overview"),
     pressKeys("Ctrl+,"), AppSection::settings, "settings-page", Lands::inThePage, "settings-page"},
    {"BackHomeFromAList",
     [](ArrivalWindow& w) {
         ASSERT_TRUE(w.show(AppSection::timeline, "timeline-page"));
         pressOn(w, "timeline-list", Qt::Key_Down);
     },
     pressKeys("Ctrl+["), AppSection::overview, "home-page", Lands::onAFile, "home-recent"},
    {"HomeRecentFileByReturn", standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) { pressOn(w, "home-recent-1", Qt::Key_Return); }, AppSection::files,
     "library-page", Lands::onAFile, "library-grid"},
    {"HomeRecentFileByDoubleClick",
     standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) { doubleClickOn(w, "home-recent-1"); }, AppSection::files, "library-page",
     Lands::onAFile, "library-grid"},
    {"HomeSourceByReturn", standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) { pressOn(w, "home-source-0", Qt::Key_Return); }, AppSection::downloads,
     "downloads-page", Lands::onAFile, "downloads-grid"},
    {"HomeAllFilesByReturn", standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) { pressOn(w, "home-all-files", Qt::Key_Return); }, AppSection::files,
     "library-page", Lands::onAFile, "library-grid"},
    {"SidebarEntryByReturn", standing(AppSection::overview, "home-page", "navigation-spaces"),
     [](ArrivalWindow& w) { w.key(Qt::Key_Return); }, AppSection::spaces, "projects-page",
     Lands::onTheSidebar, "navigation-spaces"},
    {"SidebarEntryByClick", standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) {
         QQuickItem* entry = w.item("navigation-duplicates");
         ASSERT_NE(entry, nullptr);
         ASSERT_TRUE(drawFrames(w.window));
         QTest::mouseClick(
             w.window, Qt::LeftButton, {},
             entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
         w.settle();
     },
     AppSection::duplicates, "duplicates-page", Lands::onTheSidebar, "navigation-duplicates"},
    {"HeaderTyping", standing(AppSection::overview, "home-page", "navigation-overview"),
     [](ArrivalWindow& w) {
         QMetaObject::invokeMethod(w.find("header-bar"), "focusSearch");
         for (const char letter : std::string("note"))
             QTest::keyClick(w.window, letter);
         w.settle();
     },
     AppSection::files, "library-page", Lands::inTheField, "global-search"},
};

class KeyboardAfterASectionChange : public testing::TestWithParam<WayIn> {};

TEST_P(KeyboardAfterASectionChange, LandsWhereTheWayInLeadsAndTheArrowsStayThere) {
    const WayIn& way = GetParam();
    AccessibilityRecorder reader;
    ArrivalWindow w;
    ASSERT_NE(w.window, nullptr);
    way.before(w);
    if (testing::Test::HasFatalFailure())
        return;
    reader.events.clear();
    way.go(w);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(w.model->section(), way.section);

    const auto landed = [&] {
        QObject* shown = w.page();
        if (!shown || shown->objectName() != QLatin1String(way.page))
            return false;
        switch (way.lands) {
        case Lands::onAFile:
            return w.keyboardWithin(way.keyboardIn) ||
                   (QString::fromLatin1(way.keyboardIn) == QLatin1String("home-recent") &&
                    w.window->activeFocusItem() &&
                    w.window->activeFocusItem()->objectName().startsWith(
                        QStringLiteral("home-recent-")));
        case Lands::inThePage:
            return w.keyboardWithin(way.page) && w.keyboardWithin(way.keyboardIn);
        case Lands::onTheSidebar:
        case Lands::inTheField:
            return w.window->activeFocusItem() &&
                   w.window->activeFocusItem()->objectName() == QLatin1String(way.keyboardIn);
        }
        return false;
    };
    ASSERT_TRUE(w.waitFor(landed)) << "the keyboard is on " << focusName(w.window).toStdString();
    w.settle();
    EXPECT_TRUE(landed()) << "the keyboard moved on to " << focusName(w.window).toStdString();

    if (way.lands == Lands::onAFile) {
        const QString file = fileUnderKeyboard(w.window, KeyboardFile::either);
        ASSERT_FALSE(file.isEmpty()) << "the keyboard is on no file";
        // A file shown from Home's recent files is the one the keyboard lands on.
        if (w.model->selectedFile()) {
            EXPECT_EQ(file, QString::fromStdString(w.model->selectedFile()->path));
        }
        // A reader hears the file last.
        const QStringList moves =
            reader.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_FALSE(moves.isEmpty());
        const QString name = file.mid(file.lastIndexOf(u'/') + 1);
        EXPECT_TRUE(moves.back().startsWith(QStringLiteral("focus ") + name))
            << moves.join(u" | ").toStdString();
    }
    if (way.lands == Lands::onAFile || way.lands == Lands::inThePage) {
        // The arrows go on in the page, never in the sidebar; and so does Return, but on Home,
        // where it shows the recent file the keyboard is on in the library.
        w.key(Qt::Key_Down);
        if (way.section != AppSection::overview)
            w.key(Qt::Key_Return);
        EXPECT_EQ(w.model->section(), way.section) << "the keys changed the section";
        EXPECT_TRUE(w.keyboardWithin(way.page))
            << "the keys left the page for " << focusName(w.window).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(WaysIn, KeyboardAfterASectionChange, testing::ValuesIn(kWaysIn),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The library's table over a list the sidebar replaced (Recents, then All files): Tab enters it
// on its own start, in view, not on the row the keyboard left in the files before, and the first
// Down moves from there.
TEST(KeyboardAfterASectionChange, TabEntersAListTheSidebarReplacedFromItsStart) {
    for (const int layout : {0, 1}) {
        SCOPED_TRACE(layout == 0 ? "grid" : "table");
        ArrivalWindow w(40);
        ASSERT_NE(w.window, nullptr);
        w.window->resize(1400, 760);
        onSidebarEntry(w, "sidebar-recents");
        w.key(Qt::Key_Return);
        ASSERT_TRUE(w.waitFor([&] {
            QObject* shown = w.page();
            return shown && shown->objectName() == QLatin1String("library-page");
        }));
        QObject* library = w.find("library-controller");
        ASSERT_NE(library, nullptr);
        library->setProperty("layout", layout);
        const char* listName = layout == 0 ? "library-grid" : "library-table-rows";
        QQuickItem* list = nullptr;
        ASSERT_TRUE(w.waitFor([&] {
            list = w.item(listName);
            return list && list->isVisible() && list->property("count").toInt() == 40;
        }));
        // The keyboard goes to the end of the recent files, and back to the sidebar.
        list->forceActiveFocus(Qt::TabFocusReason);
        w.key(Qt::Key_End);
        ASSERT_EQ(list->property("currentIndex").toInt(), 39);
        onSidebarEntry(w, "navigation-files");
        w.key(Qt::Key_Return);
        ASSERT_EQ(w.model->libraryPreset(), QStringLiteral("all"));
        ASSERT_TRUE(w.waitFor([&] { return list->property("count").toInt() == 40; }));
        ASSERT_TRUE(w.keyboardWithin("navigation-files"));

        for (int press = 0; press < 60 && !w.keyboardWithin(listName); ++press)
            w.key(Qt::Key_Tab);
        ASSERT_TRUE(w.keyboardWithin(listName)) << "Tab never reached the files";
        ASSERT_TRUE(drawFrames(w.window));
        const int entered = list->property("currentIndex").toInt();
        EXPECT_LE(entered, 0) << "Tab entered on row " << entered << " of the files before";
        const auto inView = [&](int row) {
            QQuickItem* current = list->property("currentItem").value<QQuickItem*>();
            if (!current)
                return row < 0 && list->property("contentY").toDouble() <=
                                      list->property("originY").toDouble() + 1;
            const QRectF shown =
                current->mapRectToItem(list, QRectF(0, 0, current->width(), current->height()));
            return shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5;
        };
        EXPECT_TRUE(inView(entered)) << "the row Tab entered on is out of view";
        w.key(layout == 0 ? Qt::Key_Right : Qt::Key_Down);
        ASSERT_TRUE(drawFrames(w.window));
        const int moved = list->property("currentIndex").toInt();
        EXPECT_EQ(moved, entered + 1) << "the first arrow did not move from where Tab entered";
        EXPECT_TRUE(inView(moved));
    }
}

// The vault, shown by its keys or the Navigate menu, takes the keyboard in its password field on
// the first visit of the run as on every later one: the page reads the vault's
// state after it is made, and the keyboard waits for the field.
// The vault's lock held by another process's open file, as another Tamrel holds it.
class VaultHeldElsewhere {
public:
    explicit VaultHeldElsewhere(const std::string& folder) {
        std::filesystem::create_directories(folder);
        fd_ = ::open((folder + "/.vault-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~VaultHeldElsewhere() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    VaultHeldElsewhere(const VaultHeldElsewhere&) = delete;
    VaultHeldElsewhere& operator=(const VaultHeldElsewhere&) = delete;

    bool holds() const { return held_; }
    void release() {
        ::flock(fd_, LOCK_UN);
        held_ = false;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

struct VaultVisit {
    const char* name;
    ArrivalStep go;
    std::string password; // the vault's, when it was created before
    const char* field;    // what a reader hears of the field
};

void PrintTo(const VaultVisit& visit, std::ostream* out) {
    *out << visit.name;
}

class VaultArrival : public testing::TestWithParam<VaultVisit> {};

TEST_P(VaultArrival, EveryVisitLandsInThePasswordField) {
    const VaultVisit& way = GetParam();
    AccessibilityRecorder reader;
    ArrivalWindow w(3, way.password);
    ASSERT_NE(w.window, nullptr);
    // On the first visit the vault's state comes after the page shows: another Tamrel holds the
    // vault for a moment, and the vault asks again a moment later.
    VaultHeldElsewhere held(w.models.dataDirectory + "/Vault");
    ASSERT_TRUE(held.holds());
    for (const char* visit : {"first", "second"}) {
        SCOPED_TRACE(visit);
        standing(AppSection::overview, "home-page", "navigation-overview")(w);
        if (testing::Test::HasFatalFailure())
            return;
        reader.events.clear();
        way.go(w);
        ASSERT_EQ(w.model->section(), AppSection::vault);
        if (visit == std::string_view("first")) {
            ASSERT_TRUE(w.waitFor([&] {
                QObject* shown = w.page();
                return shown && shown->objectName() == QLatin1String("vault-page") &&
                       w.clock->pendingSleeps() == 1;
            }));
            w.settle();
            held.release();
            w.clock->advance(VaultModel::kBusyRetryDelays[0]);
        }
        const auto inTheField = [&] {
            QQuickItem* focused = w.window->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("vault-password");
        };
        ASSERT_TRUE(w.waitFor(inTheField))
            << "the keyboard is on " << focusName(w.window).toStdString();
        w.settle();
        EXPECT_TRUE(inTheField()) << "the keyboard moved on to "
                                  << focusName(w.window).toStdString();
        const QStringList moves =
            reader.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        ASSERT_FALSE(moves.isEmpty());
        EXPECT_TRUE(moves.back().startsWith(QStringLiteral("focus ") + way.field))
            << moves.join(u" | ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VaultArrival,
    testing::Values(VaultVisit{"Ctrl5ToANewVault", pressKeys("Ctrl+5"), "",
                               "Create a vault password"},
                    VaultVisit{"NavigateMenuToANewVault", menuCommand("navigate-vault"), "",
                               "Create a vault password"},
                    VaultVisit{"Ctrl5ToALockedVault", pressKeys("Ctrl+5"), "a long enough secret",
                               "Vault password"},
                    VaultVisit{"NavigateMenuToALockedVault", menuCommand("navigate-vault"),
                               "a long enough secret", "Vault password"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A file that the library's first page of files leaves out (an old file copied in with its date
// comes last of the files by date), shown from Home's recent files by Return or a double-click,
// or from Quick Search: the library lists it, and the keyboard lands on its tile, in view, as the
// details name it.
struct FarShowing {
    const char* name;
    std::function<void(ArrivalWindow&, const LibraryRecord&)> show;
};

void PrintTo(const FarShowing& way, std::ostream* out) {
    *out << way.name;
}

class FileShownBeyondTheFirstPage : public testing::TestWithParam<FarShowing> {};

TEST_P(FileShownBeyondTheFirstPage, LandsOnItsTile) {
    const FarShowing& way = GetParam();
    ArrivalWindow w(230);
    ASSERT_NE(w.window, nullptr);
    // The last file added, dated long ago.
    LibraryRecord old = w.model->files()->front();
    Date newest = 0;
    for (const LibraryRecord& file : *w.model->files())
        newest = std::max(newest, file.indexedAt);
    old.modifiedAt = 1000;
    old.createdAt = 1000;
    old.indexedAt = newest + 1000;
    AppModelTestAccess::store(*w.model)->upsert(old.toFileRecord("words"));
    w.model->refresh();
    w.models.settle();
    const QString path = QString::fromStdString(old.path);
    ASSERT_TRUE(w.show(AppSection::overview, "home-page"));
    QQuickItem* recent = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        recent = w.item("home-recent-0");
        return recent && recent->property("path").toString() == path;
    }));
    onSidebarEntry(w, "navigation-overview");
    AccessibilityRecorder reader;
    way.show(w, old);
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(w.model->section(), AppSection::files);

    QQuickItem* grid = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        grid = w.item("library-grid");
        return grid && w.keyboardWithin("library-grid") &&
               fileUnderKeyboard(w.window, KeyboardFile::either) == path;
    })) << "the keyboard is on "
        << focusName(w.window).toStdString() << ", file "
        << fileUnderKeyboard(w.window, KeyboardFile::either).toStdString();
    ASSERT_TRUE(w.model->selectedFile());
    EXPECT_EQ(QString::fromStdString(w.model->selectedFile()->path), path);
    ASSERT_TRUE(drawFrames(w.window));
    auto* tile = grid->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(tile, nullptr);
    const QRectF shown = tile->mapRectToItem(grid, QRectF(0, 0, tile->width(), tile->height()));
    EXPECT_GE(shown.top(), -0.5) << "the tile is above the grid's view";
    EXPECT_LE(shown.bottom(), grid->height() + 0.5) << "the tile is below the grid's view";
    const QStringList moves = reader.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_TRUE(
        moves.back().startsWith(QStringLiteral("focus ") + QString::fromStdString(old.name)))
        << moves.join(u" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, FileShownBeyondTheFirstPage,
                         testing::Values(FarShowing{"HomeRecentByReturn",
                                                    [](ArrivalWindow& w, const LibraryRecord&) {
                                                        pressOn(w, "home-recent-0", Qt::Key_Return);
                                                    }},
                                         FarShowing{"HomeRecentByDoubleClick",
                                                    [](ArrivalWindow& w, const LibraryRecord&) {
                                                        doubleClickOn(w, "home-recent-0");
                                                    }},
                                         FarShowing{
                                             "QuickSearch",
                                             [](ArrivalWindow& w, const LibraryRecord& file) {
                                                 w.shell->showInLibrary(file, QString());
                                                 w.settle();
                                             }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
