/*
 * Opens the settings, privacy and local processing pages in a real window, works them by mouse and
 * keyboard, and checks what they show, what they tell assistive technology and what they store.
 * InformationView joins the model, the shell, a faked hot key and the window that hosts the page.
 * A test first prepares the model, then calls show() with the page's file, then finds items by
 * their names. Services that a page reaches through the QML engine, such as the tray watch or the
 * cleanup workspace, are attached before the page is loaded. Background work waits for settle(),
 * and the pause in typing ends when the test advances the clock.
 */
#include "PrivacyCleanupFixture.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/TrayWatch.h"
#include "scaffold/AppContext.h"
#include "scaffold/TaskServices.h"
#include "screens/settings/SettingsRules.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/DesktopFontSize.h"
#include "view_support/ScreenHost.h"
#include "view_support/SlicedLoading.h"
#include "window/AppShell.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace tamrel::test {
namespace {

// The desktop's key registration, faked: records the combination asked for and refuses it when
// told to.
struct SettingsHotKeyDesk {
    // Read at each registration, so a test can change it between two key presses.
    bool refuse = false;
    // In the order asked, refused combinations included. Nothing takes entries out, so back() is
    // the latest request.
    std::vector<std::uint16_t> asked;
    bool handler = false;
};

// The shortcut object owns the backend, so the test cannot reach it afterwards. Sharing the desk
// through a shared_ptr lets the test go on steering and reading it.
class SettingsFakeHotKeys final : public HotKeyBackend {
public:
    explicit SettingsFakeHotKeys(std::shared_ptr<SettingsHotKeyDesk> desk) : desk_(desk) {}
    bool isAvailable() const override { return true; }
    // Assigns and returns in one step, so installing reports success. The function passed in is
    // not kept, which means a press of the hot key cannot be played through this fake.
    bool installHandler(std::function<void()>) override { return desk_->handler = true; }
    void removeHandler() override { desk_->handler = false; }
    void registerKey(std::uint16_t modifiers, Answer answer) override {
        desk_->asked.push_back(modifiers);
        // The answer is given before registerKey() returns, so a test can check the outcome right
        // after the choice, without waiting.
        answer(desk_->refuse ? Outcome::refused : Outcome::registered, {});
    }
    void unregisterKey() override {}

private:
    std::shared_ptr<SettingsHotKeyDesk> desk_;
};

// One of the three information pages in a window of its own, over a model with a temporary
// library, the harness's clock for pauses in typing, and a hot key whose desktop is faked.
struct InformationView {
    // Members are destroyed in reverse order. The host with its page and engine goes first, then
    // the shell and the hot key, and the model they work on goes last. Keep this order when adding
    // members.
    ModelHarness models;
    std::vector<std::string> folders;
    std::shared_ptr<SettingsHotKeyDesk> desk = std::make_shared<SettingsHotKeyDesk>();
    std::unique_ptr<QuickSearchShortcut> hotKey;
    std::unique_ptr<AppShell> shell;
    ScreenHost host;
    // Null until show() has loaded a page.
    QQuickItem* page = nullptr;

    explicit InformationView(std::vector<std::string> names = {"Docs"}) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!names.empty())
            folders = models.connect(names);
        models.open();
        models.settle();
        hotKey = std::make_unique<QuickSearchShortcut>(std::make_unique<SettingsFakeHotKeys>(desk));
        // The hook passes the stored choice on to the hot key, which is created first so that the
        // hook finds it whenever the shell calls it. The lambda captures this, so the view has to
        // stay where it was constructed.
        shell =
            std::make_unique<AppShell>(*models.model, AppShell::Hooks{.configureShortcut = [this] {
                hotKey->configure(models.model->settings()->shortcutChoice());
            }});
        host.attach(*models.model);
        // Gives the page the harness's clock and executor, so its pauses end on advance() and its
        // work runs on settle().
        TaskServices::attach(host.qml.engine(), {models.clock, models.executor});
        QuickSearchShortcut::attach(host.qml.engine(), hotKey.get());
    }
    ~InformationView() { QLocale::setDefault(QLocale::c()); }

    // Call this after the model and the engine's services are prepared. A failed ASSERT leaves
    // show() but not the test that called it, so the test runs on and later failures may only be
    // consequences of the first.
    void show(const char* file, int width = 1000, int height = 1400) {
        page = host.load(QStringLiteral("screens/settings/") + QLatin1String(file),
                         QSizeF(width, height), true);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(host.show(true));
    }
    AppModel& model() { return *models.model; }
    QQuickItem* item(const char* name) const { return host.item(name); }
    bool shows(const char* name) const { return host.shows(name); }
    QString text(const char* name) const { return host.text(name); }
    // A missing item counts as disabled. A test that expects false should therefore know from
    // another check that the item exists.
    bool enabled(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isEnabled();
    }
    // Types `text` key by key into the item with the focus.
    void type(const QString& text) {
        // A newline goes in as the Return key. Other characters pass through toLatin1(), so the
        // text has to keep to Latin-1.
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(host.window.get(), Qt::Key_Return);
            else
                QTest::keyClick(host.window.get(), c.toLatin1());
        }
    }
    // Looks up prefix0, prefix1 and so on until a number is missing, so rows must be numbered from
    // 0 without gaps. A hidden row is not counted but does not end the search: 50 visible rows and
    // 3 hidden ones in sequence give 50.
    int visibleCount(const char* prefix) const {
        int count = 0;
        for (int n = 0;; ++n) {
            QQuickItem* row = item((QByteArray(prefix) + QByteArray::number(n)).constData());
            if (!row)
                return count;
            count += row->isVisible() ? 1 : 0;
        }
    }
};

// The window makes the page a slice at a time; every theme card still gets a place of its own.
TEST(SettingsPage, ThemeCardsEachHaveAPlaceWhenThePageIsMadeASliceAtATime) {
    OneSliceAtATime slices; // outlives the engine's incubations
    ModelHarness models;
    models.connect({"Docs"});
    models.open();
    models.settle();
    ScreenHost host;
    host.attach(*models.model);
    // From here on, asynchronous loading moves forward when the test asks for a slice, and not by
    // itself.
    host.qml.engine().setIncubationController(&slices);
    QQmlComponent component(&host.qml.engine());
    // The asynchronous Loader is what sends the page through the incubation controller. Loaded
    // directly, the page would be made in one go and the test would miss its case.
    component.setData("import QtQuick\nLoader { asynchronous: true;"
                      " source: \"qrc:/Tamrel/screens/settings/SettingsPage.qml\" }",
                      QUrl());
    auto* loader = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(loader, nullptr) << component.errorString().toStdString();
    loader->setParent(host.window.get());
    loader->setParentItem(host.window->contentItem());
    host.window->resize(1200, 900);
    loader->setSize(QSizeF(1200, 900));
    ASSERT_TRUE(host.show());
    // The Loader has to have queued its work first; otherwise the loop below could end before it
    // had made anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slices.incubatingObjectCount() > 0; }));
    // Runs until a slice reports that nothing is left. Grabbing the window afterwards renders a
    // frame, so the layouts have placed the cards before they are measured; the picture itself is
    // thrown away.
    while (slices.makeSlice()) {
    }
    (void)host.window->grabWindow();
    ASSERT_FALSE(loader->childItems().isEmpty());
    // The page is the child item that the Loader created.
    QQuickItem* page = loader->childItems().front();
    std::vector<QRectF> places;
    for (const char* name : {"theme-minimal", "theme-lilac", "theme-midnight"}) {
        const auto* card = qobject_cast<QQuickItem*>(QmlHarness::find(page, name));
        ASSERT_NE(card, nullptr) << name;
        // Each rectangle is mapped into the page's coordinates, because positions relative to
        // different parents could not be compared.
        places.push_back(card->mapRectToItem(page, QRectF(0, 0, card->width(), card->height())));
        EXPECT_GE(places.back().width(), 150) << name;
    }
    // Compares each pair once: for three cards that is 0 with 1, 0 with 2 and 1 with 2.
    for (std::size_t a = 0; a < places.size(); ++a)
        for (std::size_t b = a + 1; b < places.size(); ++b)
            EXPECT_FALSE(places[a].intersects(places[b])) << "cards " << a << " and " << b;
    host.qml.engine().setIncubationController(nullptr);
}

TEST(SettingsPage, ThemeCardsShowAndSpeakTheirChoice) {
    AccessibilityRecorder accessibility;
    InformationView view;
    view.show("SettingsPage.qml");
    const char* names[] = {"theme-minimal", "theme-lilac", "theme-midnight"};
    struct Expected {
        const char* theme;
        const char* name;
        const char* hint;
    };
    // In the same order as the names above, since index n is used for both lists.
    const Expected cards[] = {{"minimal", "Minimal", "Clear glass. Familiar blue."},
                              {"lilac", "Lilac", "A soft, luminous lavender."},
                              {"midnight", "Midnight", "Smoked glass. A quiet glow."}};
    // "sepia" belongs to no card, so with it all three must read as not selected. Ending on
    // "minimal" makes the click on lilac further down a real change.
    for (const char* chosen : {"lilac", "midnight", "sepia", "minimal"}) {
        view.model().settings()->setThemeChoice(QString::fromLatin1(chosen));
        // Read again for each choice, so that the states compared below belong to the theme just
        // set.
        const auto tree = accessibleTree(view.host.window.get());
        for (std::size_t n = 0; n < 3; ++n) {
            QQuickItem* card = view.item(names[n]);
            ASSERT_NE(card, nullptr) << names[n];
            const bool selected = std::string(chosen) == cards[n].theme;
            EXPECT_EQ(card->property("accessibleValue").toString(),
                      selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"))
                << chosen << " " << names[n];
            // The border is an object of its own inside the card's face, so it is fetched first
            // and then asked for its width: 2 for the chosen card and 1 for the others.
            EXPECT_EQ(view.item((std::string(names[n]) + "-face").c_str())
                          ->property("border")
                          .value<QObject*>()
                          ->property("width")
                          .toReal(),
                      selected ? 2.0 : 1.0);
            EXPECT_EQ(
                view.item((std::string(names[n]) + "-mark").c_str())->property("symbol").toString(),
                selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
            const AccessibleNode* node = nodeOf(tree, card);
            ASSERT_NE(node, nullptr) << names[n];
            EXPECT_EQ(node->role, QAccessible::Button);
            EXPECT_EQ(node->name, QString::fromLatin1(cards[n].name));
            EXPECT_EQ(node->description, QString::fromLatin1(cards[n].hint));
            EXPECT_EQ(bool(node->state.checked), selected) << chosen << " " << names[n];
        }
    }
    // The preview picture is not announced.
    const auto tree = accessibleTree(view.host.window.get());
    EXPECT_EQ(nodeOf(tree, view.item("theme-lilac-preview")), nullptr);

    view.host.click("theme-lilac");
    EXPECT_EQ(view.model().settings()->themeChoice(), QStringLiteral("lilac"));
    // And by keyboard.
    view.item("theme-midnight")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.host.window.get(), Qt::Key_Space);
    EXPECT_EQ(view.model().settings()->themeChoice(), QStringLiteral("midnight"));
}

// Tab reaches every theme card in order and Return or Space chooses the one with the focus.
TEST(SettingsPage, ThemeCardsAreReachedWithTabAndChosenByKey) {
    InformationView view;
    view.show("SettingsPage.qml");
    // Each step chooses a theme different from the step before, so a key that does nothing is
    // noticed. Return and Space are both covered.
    for (const auto& [card, key, theme] :
         std::vector<std::tuple<const char*, Qt::Key, const char*>>{
             {"theme-lilac", Qt::Key_Return, "lilac"},
             {"theme-midnight", Qt::Key_Space, "midnight"},
             {"theme-minimal", Qt::Key_Return, "minimal"}}) {
        ASSERT_TRUE(view.host.tabTo(QString::fromLatin1(card))) << card;
        // Either property will do as proof that Tab arrived at this card.
        EXPECT_TRUE(view.item(card)->property("visualFocus").toBool() ||
                    view.item(card)->property("activeFocus").toBool())
            << card;
        view.host.key(key);
        EXPECT_EQ(view.model().settings()->themeChoice(), QString::fromLatin1(theme)) << card;
    }
}

// Midnight switches the appearance control off without changing the stored value. The value goes
// from dark to light by a click first, so the test can tell a kept choice from a default.
TEST(SettingsPage, AppearanceIsDisabledOnMidnightAndKeepsItsValue) {
    InformationView view;
    view.model().settings()->setAppearance(QStringLiteral("dark"));
    view.show("SettingsPage.qml");
    EXPECT_TRUE(view.enabled("settings-appearance"));
    // A compact control beside its label, not a bar across the card.
    EXPECT_LE(view.item("settings-appearance")->width(), 260.5);
    view.host.click("settings-appearance-light");
    EXPECT_EQ(view.model().settings()->appearance(), QStringLiteral("light"));

    view.host.click("theme-midnight");
    EXPECT_FALSE(view.enabled("settings-appearance"));
    // The chosen segment stays marked while the control is disabled, so the user still sees what
    // will apply under another theme.
    EXPECT_TRUE(view.item("settings-appearance-light")->property("prominent").toBool());
    // A click on the disabled control must leave "light" in place.
    view.host.click("settings-appearance-system");
    EXPECT_EQ(view.model().settings()->appearance(), QStringLiteral("light"));

    view.host.click("theme-minimal");
    EXPECT_TRUE(view.enabled("settings-appearance"));
}

// At a desktop font half again as large as the default (13.5 points), the appearance choices
// and the shortcut box grow with their text instead of cutting it to a letter or two.
TEST(SettingsPage, AppearanceAndShortcutGrowWithALargeDesktopFont) {
    // Set before the view is made, so the page is laid out with the large font from the start.
    DesktopFontSize fontSize{13.5};
    InformationView view;
    view.show("SettingsPage.qml");
    for (const char* name :
         {"settings-appearance-system", "settings-appearance-light", "settings-appearance-dark"}) {
        QQuickItem* choice = view.item(name);
        ASSERT_NE(choice, nullptr) << name;
        // The implicit width is what the label needs. The half pixel allows for rounding in the
        // layout.
        EXPECT_GE(choice->width() + 0.5, choice->implicitWidth())
            << name << ": " << choice->width() << " px cuts its label";
    }
    QQuickItem* shortcut = view.item("settings-shortcut");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_FALSE(shortcut->property("choiceCut").toBool()) << "the shortcut box cuts its choice";
}

// Walks the choices by keyboard. "Disabled" is the last entry, so Up leads to Ctrl+Alt+Space and
// Up again to Ctrl+Shift+Space, with a registration at each step.
TEST(SettingsPage, ShortcutChoiceRegistersTheKeyOrSaysWhyNot) {
    InformationView view;
    view.model().settings()->setShortcutChoice(QStringLiteral("disabled"));
    view.show("SettingsPage.qml");
    QQuickItem* shortcut = view.item("settings-shortcut");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->property("displayText").toString(), QStringLiteral("Disabled"));
    EXPECT_FALSE(view.shows("settings-shortcut-problem"));

    // Up from "Disabled" by keyboard: Ctrl+Alt+Space, registered at once.
    shortcut->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.host.window.get(), Qt::Key_Up);
    EXPECT_EQ(view.model().settings()->shortcutChoice(), QStringLiteral("controlOptionSpace"));
    // A count of 1 also shows that opening the page with the shortcut disabled asked the desktop
    // for nothing.
    ASSERT_EQ(view.desk->asked.size(), 1u);
    EXPECT_EQ(view.desk->asked.back(), GlobalHotKey::kControlAlt);
    EXPECT_EQ(shortcut->property("displayText").toString(), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_FALSE(view.shows("settings-shortcut-problem"));

    // Another program holds the next one: the page says so under the control.
    view.desk->refuse = true;
    QTest::keyClick(view.host.window.get(), Qt::Key_Up);
    // The choice is stored even though the desktop refused the key; the problem text is what tells
    // the user.
    EXPECT_EQ(view.model().settings()->shortcutChoice(), QStringLiteral("commandShiftSpace"));
    EXPECT_EQ(view.desk->asked.back(), GlobalHotKey::kControlShift);
    EXPECT_TRUE(view.shows("settings-shortcut-problem"));
    EXPECT_EQ(view.text("settings-shortcut-problem"),
              QString::fromUtf8(QuickSearchShortcut::kInUseText));

    // Disabling clears the problem.
    view.desk->refuse = false;
    QTest::keyClick(view.host.window.get(), Qt::Key_Down);
    QTest::keyClick(view.host.window.get(), Qt::Key_Down);
    EXPECT_EQ(view.model().settings()->shortcutChoice(), QStringLiteral("disabled"));
    EXPECT_FALSE(view.shows("settings-shortcut-problem"));
}

// The note names the tray only while the desktop shows one, and follows a tray that comes later.
TEST(SettingsPage, TheQuickSearchNoteNamesTheTrayOnlyWhenThereIsOne) {
    const struct {
        const char* name;
        // Whether a watch is attached to the engine at all. With none, the page must fall back to
        // the note without the tray.
        bool watched;
        bool tray;
        const char* note;
    } cases[] = {
        {"no tray", true, false, settingsTexts::kQuickSearchNoteWithoutTray},
        {"a tray", true, true, settingsTexts::kQuickSearchNote},
        {"nothing watches the tray", false, false, settingsTexts::kQuickSearchNoteWithoutTray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InformationView view;
        // The watch reads this variable through a reference, so changing it and calling recheck()
        // plays a tray that appears while the page is open.
        bool tray = c.tray;
        TrayWatch watch([&tray] { return tray; }, 3'600'000);
        if (c.watched)
            TrayWatch::attach(view.host.qml.engine(), &watch);
        view.show("SettingsPage.qml");
        EXPECT_EQ(view.text("settings-quick-search-note"), QString::fromUtf8(c.note));
        // The rest applies to the case with a watch and no tray yet, the one in which a tray can
        // still turn up.
        if (!c.watched || c.tray)
            continue;
        // The panel starts after Tamrel.
        tray = true;
        watch.recheck();
        EXPECT_EQ(view.text("settings-quick-search-note"),
                  QString::fromUtf8(settingsTexts::kQuickSearchNote));
    }
}

// The first button needs a connected folder and reads "Pause" during a scan, "Rescan" otherwise.
// The apply button also needs the scan to be over, so while indexing the first is enabled and the
// second is not.
TEST(SettingsPage, RescanAndPauseButtonsFollowTheLibrary) {
    struct Case {
        bool connected;
        bool indexing;
        bool paused;
        const char* status;
        const char* title;
        bool rescanEnabled;
        bool applyEnabled;
    };
    const Case cases[] = {
        {false, false, false, "Ready for changes", "Rescan", false, false},
        {true, true, false, "Checking your files\u2026", "Pause", true, false},
        {true, false, true, "Updates paused", "Rescan", true, true},
        {true, false, false, "Ready for changes", "Rescan", true, true},
    };
    for (const Case& c : cases) {
        InformationView view(c.connected ? std::vector<std::string>{"Docs"}
                                         : std::vector<std::string>{});
        view.show("SettingsPage.qml");
        // The state is set after the page is shown, so the page has to follow the change and not
        // just read it once while loading.
        AppModelTestAccess::setIsIndexing(view.model(), c.indexing);
        AppModelTestAccess::setIsPaused(view.model(), c.paused);
        // The apply button sits in the advanced options, which have to be opened before it shows.
        view.host.click("settings-advanced-options");
        ASSERT_TRUE(view.shows("settings-apply-rescan"));
        EXPECT_EQ(view.text("settings-status-line"), QString::fromUtf8(c.status));
        EXPECT_EQ(view.text("settings-rescan"), QString::fromUtf8(c.title));
        EXPECT_EQ(view.enabled("settings-rescan"), c.rescanEnabled) << c.status;
        EXPECT_EQ(view.enabled("settings-apply-rescan"), c.applyEnabled) << c.status;
        // The flag was forced and has no real scan behind it, so it is taken back before the view
        // is destroyed.
        AppModelTestAccess::setIsIndexing(view.model(), false);
    }
}

// The rows go from 50 to 100 to 120, and the footer disappears when nothing is left to load.
TEST(SettingsPage, SavedSearchesLoadFiftyMoreAtATime) {
    InformationView view;
    std::vector<SavedSearch> searches;
    for (int n = 0; n < 120; ++n)
        searches.push_back({"ID-" + std::to_string(n), "Search " + std::to_string(n), "pdf"});
    view.model().projects()->load({}, searches, std::nullopt);
    view.show("SettingsPage.qml");
    EXPECT_FALSE(view.shows("settings-searches-empty"));
    EXPECT_EQ(view.visibleCount("settings-search-"), 50);
    EXPECT_EQ(view.text("settings-searches-count"), QStringLiteral("Showing 50 of 120 searches"));
    view.host.press("settings-load-more-searches");
    EXPECT_EQ(view.visibleCount("settings-search-"), 100);
    EXPECT_EQ(view.text("settings-searches-count"), QStringLiteral("Showing 100 of 120 searches"));
    view.host.press("settings-load-more-searches");
    EXPECT_EQ(view.visibleCount("settings-search-"), 120);
    EXPECT_FALSE(view.shows("settings-searches-footer"));
    view.host.press("settings-remove-search-0");
    // The count stops at the first missing number, so 119 also shows that the remaining rows are
    // numbered from 0 again after row 0 is removed.
    EXPECT_EQ(view.visibleCount("settings-search-"), 119);
}

// With the settings file blocked, a save makes itself known by an alert. That is how the test sees
// whether anything was saved while the keys were being pressed.
TEST(SettingsPage, TypingInTheSkippedFilesSavesOnceAfterAPauseAndOnLeaving) {
    InformationView view;
    view.show("SettingsPage.qml");
    view.host.click("settings-advanced-options");
    QQuickItem* editor = view.item("settings-exclusions");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // The settings file cannot be written: a folder has its name.
    const std::filesystem::path file =
        std::filesystem::path(view.models.dataDirectory) / "preferences.json";
    // The old file is removed first, since a folder cannot be created over it.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    QSignalSpy alerts(&view.model(), &AppModel::errorMessageChanged);

    editor->forceActiveFocus(Qt::TabFocusReason);
    view.type(QStringLiteral("node_modules"));
    EXPECT_EQ(alerts.count(), 0) << "saved while typing";
    EXPECT_EQ(view.model().settings()->exclusions(), QString());
    // Half a second is the whole typing pause, counted from the last key because the clock stands
    // still while the keys are sent.
    view.models.clock->advance(0.5);
    view.models.settle();
    EXPECT_EQ(view.model().settings()->exclusions(), QStringLiteral("node_modules"));
    EXPECT_EQ(alerts.count(), 1);

    // Typing goes on; leaving the editor commits at once, and the same alert is not raised again.
    view.type(QStringLiteral("\n.cache"));
    // Moving the focus to another control is what leaves the editor. The clock is not advanced, so
    // the text stored next comes from the commit and not from the pause.
    view.item("settings-developer-mode")->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_EQ(view.model().settings()->exclusions(), QStringLiteral("node_modules\n.cache"));
    EXPECT_EQ(alerts.count(), 1);
    // The failing saves must not disturb the editor, which still holds everything that was typed.
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("node_modules\n.cache"));
}

// The notices are in the model before the page opens, and their section starts closed. It is
// opened before the rows are counted, because visibleCount() leaves hidden rows out.
TEST(PrivacyPage, NoticesPageByAHundred) {
    InformationView view;
    std::vector<std::string> notices;
    for (int n = 0; n < 250; ++n)
        notices.push_back("/home/ana/locked-" + std::to_string(n) + ": Permission denied");
    AppModelTestAccess::setScanIssues(view.model(), notices);
    view.show("PrivacyPage.qml");
    EXPECT_EQ(view.text("privacy-notices-toggle"), QStringLiteral("Scan notices (250)"));
    EXPECT_FALSE(view.shows("privacy-notices-content"));
    view.host.click("privacy-notices-toggle");
    EXPECT_EQ(view.visibleCount("privacy-notice-"), 100);
    EXPECT_EQ(view.text("privacy-notices-count"), QStringLiteral("Showing 100 of 250 notices"));
    view.host.press("privacy-load-more-notices");
    EXPECT_EQ(view.visibleCount("privacy-notice-"), 200);
    view.host.press("privacy-load-more-notices");
    EXPECT_EQ(view.visibleCount("privacy-notice-"), 250);
    EXPECT_FALSE(view.shows("privacy-notices-footer"));
    // Notices are plain text, as they were written.
    EXPECT_EQ(view.text("privacy-notice-7"),
              QStringLiteral("/home/ana/locked-7: Permission denied"));

    // An empty list takes the whole card away, heading included.
    AppModelTestAccess::setScanIssues(view.model(), {});
    EXPECT_FALSE(view.shows("privacy-notices-card"));
}

// Goes through the confirmation twice, first cancelling and then confirming. The one record in the
// store shows the difference: it survives the first round and is gone after the second.
TEST(PrivacyPage, ResetAsksFirstAndCancelDoesNothing) {
    InformationView view;
    view.models.store().upsert(record(view.folders[0], "Notes.txt", 1000, "hello"));
    view.model().refresh();
    view.models.settle();
    view.show("PrivacyPage.qml");
    QObject* sheet = view.host.find("privacy-reset-confirmation");
    ASSERT_NE(sheet, nullptr);

    view.host.click("privacy-reset");
    // A press on the sheet's buttons has to wait until the sheet is fully open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    // Created after the sheet is open, so it counts only what happens from the cancel onwards.
    QSignalSpy statuses(&view.model(), &AppModel::statusMessageChanged);
    view.host.press("privacy-reset-cancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
    view.models.settle();
    EXPECT_EQ(statuses.count(), 0);
    EXPECT_EQ(view.model().files()->size(), 1u);
    EXPECT_FALSE(view.model().folders()->isIndexing());

    view.host.click("privacy-reset");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    view.host.press("privacy-reset-confirm");
    // Nothing has settled yet, so the reset is still running. The sheet must already be gone,
    // while the spinner shows and the reset button is disabled.
    EXPECT_FALSE(sheet->property("visible").toBool()) << "the sheet waits for the reset";
    EXPECT_TRUE(view.shows("privacy-reset-spinner"));
    EXPECT_FALSE(view.enabled("privacy-reset"));
    view.models.settle();
    EXPECT_FALSE(view.shows("privacy-reset-spinner"));
    EXPECT_EQ(view.model().statusMessage(),
              QStringLiteral("Index cleared \u00b7 resume to rebuild"));
    EXPECT_EQ(view.models.store().allFiles().size(), 0u);
    // The reset leaves indexing paused, so the button offers a rescan instead of a pause.
    EXPECT_EQ(view.text("privacy-rescan"), QStringLiteral("Rescan folders"));
    EXPECT_TRUE(view.enabled("privacy-reset"));
}

TEST(PrivacyPage, FoldersAndTheirAccess) {
    InformationView view({"Docs", "Pictures"});
    view.show("PrivacyPage.qml");
    EXPECT_FALSE(view.shows("privacy-no-folders"));
    // The heading ends above the promises.
    QQuickItem* heading = view.item("privacy-heading");
    // Looked up inside the privacy heading, which keeps the search to this heading's own subtitle.
    QQuickItem* subtitle = view.host.item("section-heading-subtitle", "privacy-heading");
    ASSERT_TRUE(heading && subtitle);
    // Both points are mapped into the page: the bottom edge of the subtitle may touch the top of
    // the promises but not pass it.
    EXPECT_LE(subtitle->mapToItem(view.page, QPointF(0, subtitle->height())).y(),
              view.item("privacy-promises")->mapToItem(view.page, QPointF(0, 0)).y());
    EXPECT_EQ(view.text("privacy-folder-path-1"), QString::fromStdString(view.folders[1]));
    EXPECT_EQ(view.text("privacy-folder-state-0"), QStringLiteral("Available"));
    EXPECT_EQ(view.text("privacy-cleanup-scope"),
              QStringLiteral("2 connected folders \u00b7 updates automatically"));
    EXPECT_EQ(view.text("privacy-data-directory"),
              QString::fromStdString(view.models.dataDirectory));
    // After the first removal the remaining folder takes number 0, so pressing the same name twice
    // removes both.
    view.host.press("privacy-remove-folder-0");
    view.models.settle();
    view.host.press("privacy-remove-folder-0");
    view.models.settle();
    EXPECT_TRUE(view.shows("privacy-no-folders"));
    EXPECT_TRUE(view.shows("privacy-no-cleanup"));
    EXPECT_FALSE(view.enabled("privacy-rescan"));
    // Resetting stays possible without folders, unlike rescanning, which has nothing to scan.
    EXPECT_TRUE(view.enabled("privacy-reset"));
    EXPECT_EQ(view.item("privacy-add-folder")->property("symbol").toString(),
              QStringLiteral("folder.badge.plus"));
    view.host.press("privacy-add-folder");
    // One press, one request to the folder chooser. The request is left unanswered, so no folder
    // is added.
    EXPECT_EQ(view.models.picker->requests.size(), 1u);
}

// Removing a folder's access from the keyboard leaves the focus on the next folder's button, then
// on "Add folder" once none is left, never on nothing.
TEST(PrivacyPage, RemovingAccessByKeyboardKeepsTheFocusInTheList) {
    InformationView view({"Docs", "Pictures"});
    view.show("PrivacyPage.qml");
    // Each entry names the item that should have the focus after a removal. With two folders, the
    // button now numbered 0 takes over; after the second removal the list is empty and "Add
    // folder" takes over.
    for (const char* after : {"privacy-remove-folder-0", "privacy-add-folder"}) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(view.host.tabTo(QStringLiteral("privacy-remove-folder-0")));
        view.host.key(Qt::Key_Space);
        view.models.settle();
        // The focus may move a moment after the row has gone, so the test waits for it.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view.host.focusName() == QString::fromUtf8(after);
        })) << view.host.focusName().toStdString();
    }
    EXPECT_TRUE(view.shows("privacy-no-folders"));
}

// The page's view of the cleanup workspace: no location, then the library's folders, then a folder
// of its own, then none again. The remove button shows in the third state, where cleanup has
// access separate from the library's.
TEST(PrivacyPage, CleanupCardFollowsTheWorkspaceAndRemovesItsOwnLocation) {
    InformationView view({"Docs", "Pictures"});
    auto picker = std::make_shared<FakeFolderPicker>();
    std::unique_ptr<CleanupModel> cleanup = privacyCleanupWorkspace(view.models, picker);
    // Attached before show(), because the page finds the workspace through the engine.
    AppContext::attachCleanup(view.host.qml.engine(), cleanup.get());
    view.show("PrivacyPage.qml");
    view.models.settle();
    // Showing the page loads the workspace; it has no location until it hears of the folders.
    EXPECT_TRUE(cleanup->hasService());
    EXPECT_TRUE(view.shows("privacy-no-cleanup"));
    EXPECT_FALSE(view.shows("privacy-cleanup-scope-row"));

    std::vector<FolderGrant> grants;
    for (const std::string& folder : view.folders)
        grants.push_back({folder, std::nullopt, true});
    // This is how the workspace hears of the connected folders; the page gets the result after
    // settle().
    cleanup->updateLibraryAccess(grants);
    view.models.settle();
    EXPECT_FALSE(view.shows("privacy-no-cleanup"));
    EXPECT_EQ(view.text("privacy-cleanup-scope"),
              QStringLiteral("2 connected folders \u00b7 updates automatically"));
    // While access is shared with the library the card says so and offers no button to remove it.
    EXPECT_TRUE(view.shows("privacy-cleanup-shared"));
    EXPECT_FALSE(view.shows("privacy-remove-cleanup-access"));

    // A location chosen for cleanup alone: its own access, removable once the switch is done.
    const std::string other = view.models.home.createFolder("Elsewhere");
    cleanup->chooseFolder();
    ASSERT_EQ(picker->requests.size(), 1u);
    // Answers the open request as the user would. The switch is then under way until settle(), so
    // the button is already visible but still disabled.
    picker->completion(std::vector<std::string>{other});
    EXPECT_TRUE(view.shows("privacy-remove-cleanup-access"));
    EXPECT_FALSE(view.enabled("privacy-remove-cleanup-access")) << "busy switching";
    view.models.settle();
    EXPECT_EQ(view.text("privacy-cleanup-scope"), QString::fromStdString(other));
    EXPECT_FALSE(view.shows("privacy-cleanup-shared"));
    ASSERT_TRUE(view.enabled("privacy-remove-cleanup-access"));
    view.host.press("privacy-remove-cleanup-access");
    view.models.settle();
    EXPECT_FALSE(cleanup->rootPath().has_value());
    EXPECT_TRUE(view.shows("privacy-no-cleanup"));
    EXPECT_FALSE(view.shows("privacy-cleanup-scope-row"));
    // Removing the cleanup location leaves the library's own two folders connected.
    EXPECT_EQ(view.model().folders()->roots().size(), 2u);
}

// The content column, margins included, is at most 880 points wide (900 for privacy) and stays
// at the leading edge.
TEST(InformationPages, ColumnKeepsItsWidthAtTheLeadingEdge) {
    struct Case {
        const char* page;
        int width;
        // The page width, capped at 880 or 900, less a margin of 28 on each side. At 1400 the
        // settings column is 880 - 56 = 824 wide; at 700 the cap does not apply and it is 700 - 56
        // = 644.
        double column;
    };
    const Case cases[] = {
        {"SettingsPage.qml", 1400, 880 - 56},        {"SettingsPage.qml", 700, 700 - 56},
        {"PrivacyPage.qml", 1400, 900 - 56},         {"PrivacyPage.qml", 880, 880 - 56},
        {"LocalProcessingPage.qml", 1600, 880 - 56},
    };
    for (const Case& c : cases) {
        InformationView view;
        view.show(c.page, c.width, 900);
        QQuickItem* column = view.item("information-column");
        ASSERT_NE(column, nullptr) << c.page;
        EXPECT_DOUBLE_EQ(column->width(), c.column) << c.page << " " << c.width;
        // The left margin stays 28 on wide pages too. A centred column of 824 in a page of 1400
        // would begin at 288 instead.
        EXPECT_DOUBLE_EQ(column->x(), 28) << c.page;
    }
}

TEST(LocalProcessingPage, ShowsTheModelStatusAndTheLocalCapabilities) {
    InformationView view;
    view.show("LocalProcessingPage.qml");
    // Compared with the model's own text, so the check holds whatever status the model reports.
    EXPECT_EQ(view.text("local-processing-model-status"), view.model().modelStatus());
    // The capabilities are numbered from 0 in the order shown, so changing that order means
    // changing these three checks.
    EXPECT_EQ(view.text("local-processing-capability-title-0"), QStringLiteral("Tesseract OCR"));
    EXPECT_EQ(view.text("local-processing-capability-title-1"),
              QStringLiteral("SQLite full-text retrieval"));
    EXPECT_EQ(view.text("local-processing-capability-title-2"), QStringLiteral("Cited evidence"));
}

} // namespace
} // namespace tamrel::test
