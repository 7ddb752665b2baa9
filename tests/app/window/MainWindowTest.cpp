#include "integration/QuickFolderPicker.h"
#include "scaffold/AppContext.h"
#include "screens/vault/VaultScreenFixture.h"
#include "support/ModelHarness.h"
#include "view_support/AccessibleTree.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/SectionPages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// The first page, which the window makes between its first frames.
QObject* firstPage(QObject* window) {
    QObject* page = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (page = loadedPage(window)) != nullptr; }));
    return page;
}

// 1400 × 880, at least 900 × 620; on a screen with less room (a small screen at a large scale
// factor) both shrink to the screen's free area less room for the title bar and borders, so
// that the whole window, decorations included, can be seen.
TEST(MainWindowTest, OpensAtItsDefaultSizeAndKeepsItsMinimumWithinTheScreen) {
    QmlHarness harness;
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    ASSERT_NE(window, nullptr);
    const QSize decorations(16, 48);
    const QSize free =
        window->screen()->availableVirtualGeometry().size().boundedTo(window->screen()->size()) -
        decorations;
    EXPECT_EQ(window->size(), QSize(1400, 880).boundedTo(free));
    EXPECT_EQ(window->minimumSize(), QSize(900, 620).boundedTo(free));
    EXPECT_LE(window->height(), free.height());
    EXPECT_LE(window->minimumHeight(), free.height());
}

// A start does not wait for what the window holds: the window comes up at once, and its sidebar,
// header and first page are made once its first frame is out; a change of section then replaces
// the page at once.
TEST(MainWindowTest, TheFirstPageIsMadeAfterTheWindowAndLaterOnesAtOnce) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    QObject* window = harness.create(QStringLiteral("window/Main.qml"));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(QmlHarness::find(window, QStringLiteral("sidebar-column")), nullptr);
    EXPECT_EQ(QmlHarness::find(window, QStringLiteral("sidebar")), nullptr)
        << "the window waited for its sidebar";
    EXPECT_EQ(QmlHarness::find(window, QStringLiteral("header-bar")), nullptr)
        << "the window waited for its header";
    EXPECT_EQ(loadedPage(window), nullptr) << "the window waited for its first page";

    QObject* home = firstPage(window);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->objectName(), QLatin1String("home-page"));
    EXPECT_NE(QmlHarness::find(window, QStringLiteral("sidebar")), nullptr);
    EXPECT_NE(QmlHarness::find(window, QStringLiteral("header-bar")), nullptr);
    model.setSection(AppSection::files);
    QObject* files = loadedPage(window);
    ASSERT_NE(files, nullptr) << "a change of section waited for the event loop";
    EXPECT_EQ(files->objectName(), QLatin1String("library-page"));
}

TEST(MainWindowTest, EverySectionChangeCreatesItsPageAfreshAndDropsTheOldOne) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    QObject* window = harness.create(QStringLiteral("window/Main.qml"));
    ASSERT_NE(window, nullptr);

    // Files and search share a page file, and a return to a section must still start afresh.
    const std::vector<AppSection> route = {AppSection::files,    AppSection::search,
                                           AppSection::timeline, AppSection::files,
                                           AppSection::vault,    AppSection::overview};
    QPointer<QObject> previous = firstPage(window);
    ASSERT_NE(previous, nullptr);
    previous->setProperty("tamrelVisited", true);
    for (AppSection section : route) {
        model.setSection(section);
        QPointer<QObject> page = loadedPage(window);
        ASSERT_NE(page, nullptr) << sectionRawValue(section).toStdString();
        EXPECT_FALSE(page->property("tamrelVisited").toBool())
            << sectionRawValue(section).toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(previous.isNull())
            << "the old page stays alive behind " << sectionRawValue(section).toStdString();
        page->setProperty("tamrelVisited", true);
        previous = page;
    }
}

// Every section opens a screen of its own; the search section asks a question of the indexed text,
// it is not the library under another title.
TEST(MainWindowTest, EverySectionOpensItsOwnScreen) {
    ModelHarness models;
    AppModel& model = models.open();
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    QObject* window = harness.create(QStringLiteral("window/Main.qml"));
    ASSERT_NE(window, nullptr);

    const std::vector<std::pair<AppSection, const char*>> screens = {
        {AppSection::overview, "home-page"},       {AppSection::files, "library-page"},
        {AppSection::search, "evidence-page"},     {AppSection::spaces, "projects-page"},
        {AppSection::timeline, "timeline-page"},   {AppSection::graph, "connections-page"},
        {AppSection::downloads, "downloads-page"}, {AppSection::duplicates, "duplicates-page"},
        {AppSection::storage, "cleanup-page"},     {AppSection::activity, "activity-page"},
        {AppSection::settings, "settings-page"},   {AppSection::models, "local-processing-page"},
        {AppSection::privacy, "privacy-page"},     {AppSection::vault, "vault-page"},
    };
    ASSERT_EQ(screens.size(), 14u);
    ASSERT_NE(firstPage(window), nullptr);
    for (const auto& [section, name] : screens) {
        model.setSection(section);
        QObject* page = loadedPage(window);
        ASSERT_NE(page, nullptr) << name;
        EXPECT_EQ(page->objectName(), QLatin1String(name));
    }
}

// Every colour role the controls draw with comes from the theme: in dark appearances no role is
// left at the desktop's light default (a light table row under light text could not be read).
TEST(MainWindowTest, ControlsDrawWithTheThemesColoursInLightAndDark) {
    for (const char* theme : {"minimal", "lilac", "midnight"}) {
        for (const char* appearance : {"light", "dark"}) {
            ModelHarness models;
            AppModel& model = models.open();
            model.settings()->setThemeChoice(QString::fromLatin1(theme));
            model.settings()->setAppearance(QString::fromLatin1(appearance));
            QmlHarness harness;
            AppContext::attach(harness.engine(), &model);
            QObject* window = harness.create(QStringLiteral("window/Main.qml"));
            ASSERT_NE(window, nullptr);
            const auto role = [&](const char* name) {
                return QQmlProperty::read(window, QStringLiteral("palette.") + QLatin1String(name))
                    .value<QColor>();
            };
            const bool darkSurface = role("base").lightnessF() < 0.5;
            const bool lightText = role("text").lightnessF() > 0.5;
            EXPECT_NE(darkSurface, !lightText) << theme << ' ' << appearance;
            for (const char* name :
                 {"window", "button", "alternateBase", "light", "midlight", "toolTipBase"})
                EXPECT_EQ(role(name).lightnessF() < 0.5, darkSurface)
                    << theme << ' ' << appearance << ' ' << name;
        }
    }
}

std::string focusedName(QQuickWindow* window) {
    QQuickItem* item = window->activeFocusItem();
    return item ? item->objectName().toStdString() : std::string("<nothing>");
}

// The keyboard is never nowhere: it starts on the sidebar's entry of the current section, and
// comes back to the entry of the section shown whenever nothing holds it, as when the first-run
// folder chooser closes. A control of the page that hides leaves it on the page, where the user
// was working; one that goes with its page, as it shows another section, leaves it to the new
// page.
TEST(MainWindowTest, TheKeyboardStartsAndLandsOnTheCurrentSectionsEntry) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QQuickWindow* window = fixture.window;
    const auto focusedOn = [&](const char* name) {
        return QTest::qWaitFor([&] { return focusedName(window) == name; });
    };
    EXPECT_TRUE(focusedOn("navigation-overview")) << focusedName(window);

    // A control of the page has the keyboard when another section replaces the page.
    fixture.model.setSection(AppSection::files);
    QQuickItem* segment = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (segment = qobject_cast<QQuickItem*>(fixture.find("library-view-list"))); }));
    segment->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(segment->hasActiveFocus());
    // ... or when it hides.
    auto* page = qobject_cast<QQuickItem*>(fixture.find("section-page"));
    ASSERT_NE(page, nullptr);
    segment->setVisible(false);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* focused = window->activeFocusItem();
        return focused && focused != segment && focused->isVisible() && page->isAncestorOf(focused);
    })) << focusedName(window);
    segment->setVisible(true);
    segment->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(segment->hasActiveFocus());
    fixture.model.setSection(AppSection::overview);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* focused = window->activeFocusItem();
        QObject* home = fixture.find("home-page");
        return focused && home && qobject_cast<QQuickItem*>(home)->isAncestorOf(focused);
    })) << focusedName(window);

    // At the first start the folder chooser opens before anything has the keyboard (nor had it
    // on the page): it takes it while it shows and hands it on as it closes.
    qobject_cast<QQuickItem*>(fixture.find("navigation-overview"))
        ->forceActiveFocus(Qt::TabFocusReason);
    auto* content = window->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    for (int step = 0;
         step < 10 && window->activeFocusItem() && window->activeFocusItem() != content; ++step)
        window->activeFocusItem()->setFocus(false);
    ASSERT_EQ(window->activeFocusItem(), content) << focusedName(window);
    QuickFolderPicker picker;
    picker.attach(&fixture.harness.engine(),
                  QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                  [window]() -> QWindow* { return window; });
    picker.present({"Connect your personal files", "", "Connect this folder", std::nullopt},
                   [](auto) {});
    EXPECT_TRUE(focusedOn("folder-chooser-list")) << focusedName(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(focusedOn("navigation-overview")) << focusedName(window);
}

// A section changed from a control of the page (a link to another section) hands the keyboard
// to the new section's entry, and on to the new page, without a stop on a nameless container,
// which a screen reader would read as an unnamed panel.
TEST(MainWindowTest, ASectionChangedFromThePageTellsTheNewEntryThenThePage) {
    AccessibilityRecorder accessibility;
    MainWindowFixture fixture([](AppModel& model) { model.setSection(AppSection::files); });
    ASSERT_NE(fixture.window, nullptr);
    QQuickItem* segment = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (segment = qobject_cast<QQuickItem*>(fixture.find("library-view-list"))); }));
    segment->forceActiveFocus(Qt::TabFocusReason);
    accessibility.events.clear();
    fixture.model.setSection(AppSection::overview);
    QQuickItem* focused = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        focused = fixture.window->activeFocusItem();
        auto* home = qobject_cast<QQuickItem*>(fixture.find("home-page"));
        return focused && home && home->isAncestorOf(focused);
    })) << focusedName(fixture.window);
    MainWindowFixture::settleEvents();
    const QStringList focus =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    ASSERT_EQ(focus.size(), 2) << focus.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(focus.front().toStdString(), "focus Home");
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(focused);
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(focus.back(), QStringLiteral("focus ") + element->text(QAccessible::Name));
}

// The main window over a connected folder whose files came from the web.
struct DownloadsDesk {
    ModelHarness models;
    std::string root = models.connect({"Downloads"}).front();
    AppModel& model = models.open();
    AppShell shell{model, AppShell::Hooks{}};
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    explicit DownloadsDesk(AppSection section) {
        for (const char* name : {"Invoice.pdf", "Notes.txt", "Poster.png"}) {
            FileRecord download = record(root, name, 100);
            download.sourceURL = "https://mail.example.org/inbox";
            models.store().upsert(download);
        }
        model.refresh();
        models.settle();
        model.setSection(section);
        window = showMainWindow(harness, &model, &shell);
    }
};

// A mouse click on a layout switch while the keyboard is on the files leaves it on the files,
// now in the layout shown, with the ring a Tab draws: it jumps to no other control.
TEST(MainWindowTest, ALayoutClickedLeavesTheKeyboardOnTheFiles) {
    struct LayoutCase {
        AppSection section;
        const char* files;
        const char* segment;
        const char* shown;
    };
    for (const LayoutCase& c :
         {LayoutCase{AppSection::files, "library-grid", "library-view-list", "library-table-rows"},
          LayoutCase{AppSection::downloads, "downloads-grid", "downloads-layout-list",
                     "downloads-list"}}) {
        SCOPED_TRACE(c.segment);
        AccessibilityRecorder accessibility;
        DownloadsDesk desk(c.section);
        ASSERT_NE(desk.window, nullptr);
        QQuickItem* files = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            desk.models.settle();
            files = qobject_cast<QQuickItem*>(QmlHarness::find(desk.window, c.files));
            return files && files->isVisible() && files->property("count").toInt() > 0;
        }));
        files->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(files->hasActiveFocus());
        auto* segment = qobject_cast<QQuickItem*>(QmlHarness::find(desk.window, c.segment));
        ASSERT_NE(segment, nullptr);
        accessibility.events.clear();
        QTest::mouseClick(
            desk.window, Qt::LeftButton, Qt::NoModifier,
            segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint());
        const auto onShownFiles = [&] {
            auto* shown = qobject_cast<QQuickItem*>(QmlHarness::find(desk.window, c.shown));
            QQuickItem* focused = desk.window->activeFocusItem();
            return shown && focused && (focused == shown || shown->isAncestorOf(focused));
        };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            desk.models.settle();
            return onShownFiles();
        })) << focusedName(desk.window);
        MainWindowFixture::settleEvents();
        EXPECT_TRUE(onShownFiles()) << focusedName(desk.window);
        // The ring shows on the shown layout's current file.
        const auto ringShown = [](const auto& self, QQuickItem* item) -> bool {
            if (item->objectName() == u"focus-ring" && item->isVisible())
                return true;
            const QList<QQuickItem*> children = item->childItems();
            return std::any_of(children.begin(), children.end(),
                               [&](QQuickItem* child) { return self(self, child); });
        };
        auto* shown = qobject_cast<QQuickItem*>(QmlHarness::find(desk.window, c.shown));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(ringShown(ringShown, shown));
        const QStringList moves =
            accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
        EXPECT_FALSE(moves.join(u" | ").contains(u"All sources") ||
                     moves.join(u" | ").contains(u"Select files"))
            << moves.join(u" | ").toStdString();
    }
}

// The main window on the vault, over a store in a temporary folder.
struct VaultDesk {
    ModelHarness models;
    AppModel& model = models.open();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<VaultModel> vault = std::make_unique<VaultModel>(
        std::make_unique<QuickVaultStore>(models.dataDirectory + "/Vault"), clock);
    AppShell shell{model, AppShell::Hooks{}};
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    VaultDesk() {
        AppContext::attachVault(harness.engine(), vault.get());
        model.setSection(AppSection::vault);
        window = showMainWindow(harness, &model, &shell);
    }
    ~VaultDesk() { clock->wakeAll(); }
};

// Creating the vault from the keyboard moves the keyboard once, from Create to Add files, with
// its ring: neither a nameless container, the password field nor the page's first control takes
// it on the way.
TEST(MainWindowTest, AVaultCreatedMovesTheKeyboardOnceToAddFiles) {
    AccessibilityRecorder accessibility;
    VaultDesk desk;
    ASSERT_NE(desk.window, nullptr);
    const auto item = [&](const char* name) {
        return qobject_cast<QQuickItem*>(QmlHarness::find(desk.window, QString::fromLatin1(name)));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("vault-create") != nullptr; }));
    const QString password = QStringLiteral("a long enough secret");
    item("vault-password")->setProperty("text", password);
    item("vault-confirm")->setProperty("text", password);
    item("vault-recovery-acknowledgement")->setProperty("checked", true);
    QQuickItem* create = item("vault-create");
    ASSERT_TRUE(QTest::qWaitFor([&] { return create->isEnabled(); }));
    create->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(create->hasActiveFocus());
    accessibility.events.clear();
    QTest::keyClick(desk.window, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return focusedName(desk.window) == "vault-add-files" && !desk.vault->isBusy(); },
        20'000))
        << focusedName(desk.window);
    MainWindowFixture::settleEvents();
    EXPECT_EQ(focusedName(desk.window), "vault-add-files");
    const QStringList moves =
        accessibility.told().filter(QRegularExpression(QStringLiteral("^focus ")));
    EXPECT_EQ(moves.join(u" | ").toStdString(), "focus Add files");
    EXPECT_TRUE(desk.window->activeFocusItem()->property("visualFocus").toBool())
        << "the keyboard went on without its ring";
}

// F6 and Shift+F6 move the keyboard from region to region (the sidebar, the header's search
// field, the page) and round again; Ctrl+L goes to the search field from anywhere.
TEST(MainWindowTest, F6MovesThroughTheRegionsAndCtrlLGoesToTheSearchField) {
    // The window opens on the files, so the keyboard starts on their entry in the sidebar.
    MainWindowFixture fixture([](AppModel& model) { model.setSection(AppSection::files); });
    ASSERT_NE(fixture.window, nullptr);
    QQuickWindow* window = fixture.window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "navigation-files"; }))
        << focusedName(window);
    auto* sidebar = qobject_cast<QQuickItem*>(fixture.find("sidebar"));
    auto* page = qobject_cast<QQuickItem*>(fixture.find("section-page"));
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(page, nullptr);
    const auto inPage = [&] {
        QQuickItem* focused = window->activeFocusItem();
        return focused && page->isAncestorOf(focused);
    };
    const struct {
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> reached;
        const char* where;
    } steps[] = {
        {Qt::NoModifier, [&] { return focusedName(window) == "global-search"; }, "search field"},
        {Qt::NoModifier, inPage, "page"},
        {Qt::NoModifier, [&] { return focusedName(window) == "navigation-files"; }, "sidebar"},
        {Qt::ShiftModifier, inPage, "page, backwards"},
        {Qt::ShiftModifier, [&] { return focusedName(window) == "global-search"; },
         "search field, backwards"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window, Qt::Key_F6, step.modifiers);
        EXPECT_TRUE(QTest::qWaitFor(step.reached)) << step.where << ": " << focusedName(window);
    }
    QTest::keyClick(window, Qt::Key_F6); // into the page
    ASSERT_TRUE(QTest::qWaitFor(inPage));
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusedName(window) == "global-search"; }))
        << focusedName(window);
}

TEST(SectionPagesTest, RawValuesRoundTripAndNearMissesNameNoSection) {
    for (int value = 0; value < 14; ++value) {
        const auto section = sectionFromValue(value);
        ASSERT_TRUE(section.has_value());
        EXPECT_EQ(sectionFromRawValue(sectionRawValue(*section)), section);
    }
    for (const char* raw : {"Files", " files", "", "overview "})
        EXPECT_EQ(sectionFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
    EXPECT_EQ(sectionFromValue(14), std::nullopt);
    EXPECT_EQ(sectionFromValue(-1), std::nullopt);
}

} // namespace
} // namespace tamrel::test
