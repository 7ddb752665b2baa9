/*
 * These tests run the tray's downloads menu over a real model whose store holds fifteen made-up
 * downloads in two folders. The menu loads its list in the background, so a test calls settle()
 * before it reads rows and again after each change to the library. What the menu would do to the
 * desktop is passed in as callbacks, which write to a list of calls that the tests compare in
 * order. The later tests show the same menu in the tray's popup window and work it by mouse and
 * keyboard.
 */
#include "integration/DownloadsMenu.h"

#include "index/IndexStore.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/TrayIcon.h"
#include "support/ModelHarness.h"
#include "view_support/ViewHost.h"

#include <QMimeData>
#include <QQuickItem>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The menu the window gives the icon.
const QUrl downloadsTrayMenu(QStringLiteral("qrc:/Tamrel/window/TrayMenu.qml"));

FileRecord menuDownload(const std::string& root, const std::string& name, Date created) {
    FileRecord made = record(root, name, created);
    // The creation date equals the date given to record(), so a download has the same place in the
    // order by either one.
    made.createdAt = created;
    made.sourceURL = "https://files.example.org/" + name;
    return made;
}

// A model with two connected folders holding fifteen downloads, and the tray's menu over it.
struct MenuHarness : ModelHarness {
    std::vector<std::string> folders;
    // The actions the menu asked for, in order, so a test can see that hiding comes before
    // opening.
    std::vector<std::string> calls;
    std::unique_ptr<DownloadsMenu> menu;

    // The folders are connected before the model opens, and the downloads are stored and refreshed
    // before the menu exists. Even numbers go to Downloads and odd ones to Mail, with dates from
    // 1000 to 1014, so d14.txt is the newest and is in Downloads.
    MenuHarness() {
        folders = connect({"Downloads", "Mail"});
        open();
        settle();
        for (int n = 0; n < 15; ++n) {
            const std::string& folder = folders[static_cast<std::size_t>(n % 2)];
            const std::string name = "d" + std::to_string(n) + ".txt";
            home.createFile(std::string(n % 2 == 0 ? "Downloads/" : "Mail/") + name, "x");
            store().upsert(menuDownload(folder, name, 1000 + n));
        }
        model->refresh();
        settle();
        // The menu is made last and not waited for, so a test starts while the list is still
        // loading. The callbacks hold the address of this harness, which therefore has to stay
        // where it was built.
        menu = std::make_unique<DownloadsMenu>(
            *model,
            DownloadsMenu::Actions{
                .hide = [this] { calls.push_back("hide"); },
                .openMain = [this](AppSection) { calls.push_back("main"); },
                .quickSearch = [this] { calls.push_back("search"); },
                .quit = [this] { calls.push_back("quit"); },
                .open =
                    [this](const QString& path) { calls.push_back("open " + path.toStdString()); },
                .reveal =
                    [this](const QString& path) {
                        calls.push_back("reveal " + path.toStdString());
                    },
            });
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const QVariant& row : menu->downloads())
            names.push_back(row.toMap().value("name").toString().toStdString());
        return names;
    }
};

TEST(DownloadsMenu, ListsTheTenNewestAndReloadsWhenAFolderGoes) {
    MenuHarness h;
    EXPECT_TRUE(h.menu->isLoading());
    EXPECT_TRUE(h.menu->downloads().isEmpty());
    h.settle();
    EXPECT_FALSE(h.menu->isLoading());
    EXPECT_EQ(h.listed(),
              (std::vector<std::string>{"d14.txt", "d13.txt", "d12.txt", "d11.txt", "d10.txt",
                                        "d9.txt", "d8.txt", "d7.txt", "d6.txt", "d5.txt"}));

    // The second folder goes: the list reloads without its files.
    const FolderGrant mail = h.model->folders()->roots()[1];
    // Only the eight even-numbered files remain, fewer than the ten the menu would show, so older
    // ones such as d0.txt move up into the list.
    h.model->folders()->removeRoot(mail);
    h.settle();
    EXPECT_EQ(h.listed(), (std::vector<std::string>{"d14.txt", "d12.txt", "d10.txt", "d8.txt",
                                                    "d6.txt", "d4.txt", "d2.txt", "d0.txt"}));
}

TEST(DownloadsMenu, RefusedActionsSayWhyUntilTheNextSuccessOrReload) {
    MenuHarness h;
    h.settle();
    const QString listed = h.menu->downloads().front().toMap().value("path").toString();
    // This path is in no connected folder and not in the list.
    const QString stranger = QString::fromStdString(h.home / "elsewhere.txt");

    h.menu->open(stranger);
    EXPECT_EQ(h.menu->actionError(), DownloadsMenu::kReconnectText);
    EXPECT_TRUE(h.calls.empty()) << "a refusal neither hides the menu nor opens anything";
    // The same unknown path gives another message here: opening asks the user to reconnect the
    // folder, while dragging reports the file as unavailable. The newer message replaces the
    // older.
    EXPECT_FALSE(h.menu->mayDrag(stranger));
    EXPECT_EQ(h.menu->actionError(), DownloadsMenu::kUnavailableText);

    // An action that succeeds clears the message left by the refusals, and the menu is hidden
    // before the file is revealed.
    h.menu->reveal(listed);
    EXPECT_TRUE(h.menu->actionError().isEmpty());
    EXPECT_EQ(h.calls, (std::vector<std::string>{"hide", "reveal " + listed.toStdString()}));

    // Puts a message back, so that the reload below has something to clear.
    h.menu->open(stranger);
    ASSERT_FALSE(h.menu->actionError().isEmpty());
    // A new download changes the library, and the list reloads.
    h.home.createFile("Downloads/new.txt", "x");
    h.store().upsert(menuDownload(h.folders[0], "new.txt", 5000));
    h.model->refresh();
    h.settle();
    EXPECT_TRUE(h.menu->actionError().isEmpty()) << "a reload clears the message";

    // A listed file that left the disk cannot be dragged.
    std::filesystem::remove(listed.toStdString());
    EXPECT_FALSE(h.menu->mayDrag(listed));
    // The caller owns the returned data, hence the unique_ptr. The path need not exist for this,
    // and its space checks that the URL is built from a local path and not from raw text.
    std::unique_ptr<QMimeData> data(DownloadsMenu::dragData(QStringLiteral("/a b/c.txt")));
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a b/c.txt"))});
}

TEST(DownloadsMenu, HotKeyHintsAndAges) {
    const struct {
        const char* choice;
        const char* hint;
    } hints[] = {{"commandShiftSpace", "Ctrl+Shift+Space"},
                 {"controlOptionSpace", "Ctrl+Alt+Space"},
                 {"disabled", ""},
                 // An unknown value registers the default key, so the hint names it.
                 {"", "Ctrl+Shift+Space"}};
    for (const auto& entry : hints)
        EXPECT_EQ(DownloadsMenu::hotKeyHintFor(entry.choice), entry.hint) << entry.choice;
    // A fixed present makes the texts repeatable. The flag chooses between "Added" and "Created",
    // and the hour case checks the singular form.
    const double now = 2'000'000'000;
    EXPECT_EQ(DownloadsMenu::ageText(true, now - 10, now), "Added just now");
    EXPECT_EQ(DownloadsMenu::ageText(false, now - 3 * 86400, now), "Created 3 days ago");
    EXPECT_EQ(DownloadsMenu::ageText(true, now - 3600, now), "Added 1 hour ago");
}

// A desktop's system-wide keys, answering a registration as the test says.
class AnsweringHotKeys final : public HotKeyBackend {
public:
    AnsweringHotKeys(Outcome outcome, QString trigger)
        : outcome_(outcome), trigger_(std::move(trigger)) {}
    bool isAvailable() const override { return outcome_ != Outcome::unavailable; }
    // Installing the handler fails exactly when the outcome is unavailable, as on a desktop
    // without system-wide keys.
    bool installHandler(std::function<void()>) override { return isAvailable(); }
    void removeHandler() override {}
    // The answer comes before the call returns, so a test can read the result without waiting.
    void registerKey(std::uint16_t, Answer answer) override { answer(outcome_, trigger_); }
    void unregisterKey() override {}

private:
    Outcome outcome_;
    QString trigger_;
};

// The menu's hint names the key that works now, not the one the settings asked for: nothing
// where the desktop offers no system-wide keys or another program holds the key.
TEST(DownloadsMenu, TheHotKeyHintNamesTheKeyThatWorks) {
    using Outcome = HotKeyBackend::Outcome;
    // An empty trigger means the desktop named no key of its own, and the hint then comes from the
    // user's choice. With "Super+S" the desktop's key wins over Ctrl+Shift+Space. A refusal or a
    // missing service leaves the hint empty even though a key was chosen.
    const struct {
        const char* name;
        Outcome outcome;
        const char* trigger;
        const char* choice;
        const char* hint;
    } cases[] = {
        {"registered", Outcome::registered, "", "controlOptionSpace", "Ctrl+Alt+Space"},
        {"the desktop chose another key", Outcome::registered, "Super+S", "commandShiftSpace",
         "Super+S"},
        {"no global shortcuts", Outcome::unavailable, "", "controlOptionSpace", ""},
        {"held by another program", Outcome::refused, "", "commandShiftSpace", ""},
        {"disabled", Outcome::registered, "", "disabled", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness h;
        QuickSearchShortcut hotKey(std::make_unique<AnsweringHotKeys>(c.outcome, c.trigger));
        // The test gives the choice to the settings and to the shortcut itself, so both agree when
        // the menu reads the hint.
        h.model->settings()->setShortcutChoice(c.choice);
        hotKey.configure(c.choice);
        h.menu->setHotKey(&hotKey);
        EXPECT_EQ(h.menu->hotKeyHint(), c.hint);
    }
}

// The popup window alone (no tray host needed) lists the newest downloads, and its commands hide
// it first.
TEST(DownloadsMenu, TrayPopupListsTheNewestDownloads) {
    MenuHarness h;
    h.settle();
    // Locals are destroyed in reverse order, so the tray goes before the engine and the menu it
    // uses.
    ViewHost host(h.model.get());
    // The tray's own action writes "tray open", which differs from the menu's entries, so the
    // final comparison would show if a click on a row reached the tray instead.
    TrayIcon tray(host.harness.engine(), downloadsTrayMenu,
                  {.openMain = [&] { h.calls.push_back("tray open"); }});
    tray.setDownloads(h.menu.get());
    tray.togglePopup();
    QQuickWindow* popup = tray.popupWindow();
    ASSERT_NE(popup, nullptr);
    // The window has to be on screen before its items are measured or clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(popup->width(), 358);
    auto* list = qobject_cast<QQuickItem*>(QmlHarness::find(popup, "tray-downloads"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The popup shows the same ten rows that the menu lists, and the counter beside them must
    // agree.
    EXPECT_EQ(list->property("count").toInt(), 10);
    auto* count = QmlHarness::find(popup, "tray-download-count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->property("text").toString(), "10");
    const std::string newest = h.folders[0] + "/d14.txt";
    // Rows are found by an object name that ends in the file's full path, so this is the row of
    // the newest download.
    auto* row = qobject_cast<QQuickItem*>(QmlHarness::find(
        popup, QString::fromStdString("menu-download-" + h.folders[0] + "/d14.txt")));
    ASSERT_NE(row, nullptr);
    // The click is sent to the window, so the point is converted from the row's coordinates to the
    // window's.
    QTest::mouseClick(popup, Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 3, row->height() / 2)).toPoint());
    EXPECT_EQ(h.calls, (std::vector<std::string>{"hide", "open " + newest}));
}

// The list of downloads is worked by keyboard: Return opens the current download.
TEST(DownloadsMenu, ReturnOpensTheCurrentDownload) {
    MenuHarness h;
    h.settle();
    ViewHost host(h.model.get());
    TrayIcon tray(host.harness.engine(), downloadsTrayMenu,
                  {.openMain = [&] { h.calls.push_back("tray open"); }});
    tray.setDownloads(h.menu.get());
    tray.togglePopup();
    QQuickWindow* popup = tray.popupWindow();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    auto* list = qobject_cast<QQuickItem*>(QmlHarness::find(popup, "tray-downloads"));
    ASSERT_NE(list, nullptr);
    // Key presses sent to the window go to the item with the focus, so the list must have it
    // before Return is pressed.
    list->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasActiveFocus());
    // Row 0 is the newest download, which is why d14.txt is expected below.
    list->setProperty("currentIndex", 0);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_FALSE(h.calls.empty());
    // Only the last call is compared, so the test does not depend on what was called before the
    // file was opened.
    EXPECT_EQ(h.calls.back(), "open " + h.folders[0] + "/d14.txt");
}

} // namespace
} // namespace tamrel::test
