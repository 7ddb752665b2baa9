/*
 * Runs the quick-search shortcut with its portal backend against a fake global shortcuts portal,
 * both talking over a D-Bus daemon started for the test. The fixture gives every client its own
 * connection, and a process-wide message handler collects log lines for the tests to compare. A
 * test serves the portal, sets the answers it should give, builds the shortcut, calls `configure`,
 * and then waits with `eventually`, because the answers arrive through the event loop. Two
 * table-like tests at the end need no bus: they check the trigger text and the choice of backend
 * for a desktop session.
 */
#include "integration/FakeGlobalShortcutsPortal.h"
#include "integration/HotKeyBackendChoice.h"
#include "integration/PortalHotKeyBackend.h"
#include "integration/PrivateSessionBus.h"
#include "integration/QuickSearchShortcut.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tamrel::test {
namespace {

// Waits, handling events, until `condition` holds; false when it never did.
bool eventually(const std::function<bool()>& condition) {
    // The limit is in milliseconds and is spent in full only when the condition stays false; a
    // condition that holds ends the wait early.
    return QTest::qWaitFor(condition, 10'000);
}

std::string describe(const QStringList& list) {
    return list.join(u' ').toStdString();
}
std::string describe(qsizetype value) {
    return std::to_string(value);
}

// A Qt message handler is a plain function pointer and cannot capture the fixture, so the lines
// are kept at namespace scope. Messages of every type land here, so an unexpected Qt warning also
// fails the tests that compare the whole list.
QStringList portalLogLines;
void keepPortalLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    portalLogLines.append(message);
}

// Tamrel's hot key through a fake portal on a bus of the test's own.
class PortalHotKeyTest : public testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test body but not `TearDown`, which then passes the null
        // `previousHandler` and so puts Qt's default handler back.
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        portalLogLines.clear();
        previousHandler = qInstallMessageHandler(keepPortalLogLine);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The fake gets a connection separate from the shortcut's, so calls and signals cross the
    // daemon as they would between two processes. A test that leaves this call out has a bus
    // without a portal.
    void servePortal() { portal.emplace(bus.connect()); }

    std::unique_ptr<QuickSearchShortcut> makeShortcut() {
        return std::make_unique<QuickSearchShortcut>(
            std::make_unique<PortalHotKeyBackend>(bus.connect()));
    }

    // Declared before `portal` so that it is destroyed after it: the fake goes while its bus is
    // still running.
    PrivateSessionBus bus;
    std::optional<FakeGlobalShortcutsPortal> portal;
    QtMessageHandler previousHandler = nullptr;
};

const QString kUnavailable = QString::fromUtf8(QuickSearchShortcut::kUnavailableText);

TEST_F(PortalHotKeyTest, BindsThePreferredTriggerAndAnActivationSummonsQuickSearch) {
    servePortal();
    // Differs from the requested CTRL+SHIFT+space on purpose, so the later check on `trigger()`
    // can pass only if it reports the portal's answer and not the request.
    portal->chosenTrigger = QStringLiteral("Super+Space"); // the desktop chose its own key
    auto shortcut = makeShortcut();
    QSignalSpy triggered(shortcut.get(), &QuickSearchShortcut::triggered);
    QSignalSpy registeredChanged(shortcut.get(), &QuickSearchShortcut::registeredChanged);

    EXPECT_FALSE(shortcut->configure(QStringLiteral("commandShiftSpace")))
        << "the portal has not answered yet";
    ASSERT_TRUE(eventually([&] { return shortcut->isRegistered(); }));
    EXPECT_EQ(registeredChanged.count(), 1);
    // The stored choice and the portal's notation differ: `commandShiftSpace` is asked for as
    // CTRL+SHIFT+space, and `controlOptionSpace` in the next test as CTRL+ALT+space.
    EXPECT_EQ(portal->preferredTriggers, QStringList{QStringLiteral("CTRL+SHIFT+space")});
    EXPECT_EQ(portal->boundIds, QStringList{QStringLiteral("quick-search")});
    EXPECT_EQ(shortcut->trigger(), QStringLiteral("Super+Space"));
    EXPECT_TRUE(shortcut->isAvailable());
    ASSERT_EQ(portal->sessions.size(), 1);

    // Only our shortcut in our session counts; signals arrive in order, so once ours was
    // handled the others were too.
    portal->activate(QStringLiteral("/org/freedesktop/portal/desktop/session/other/x"));
    portal->activate(portal->sessions.at(0), QStringLiteral("another-shortcut"));
    portal->activate(portal->sessions.at(0));
    ASSERT_TRUE(eventually([&] { return triggered.count() >= 1; }));
    EXPECT_EQ(triggered.count(), 1);
    // A second activation shows that the binding outlives its first use.
    portal->activate(portal->sessions.at(0));
    ASSERT_TRUE(eventually([&] { return triggered.count() >= 2; }));
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_TRUE(portalLogLines.isEmpty()) << portalLogLines.join(u'\n').toStdString();
}

TEST_F(PortalHotKeyTest, ANewChoiceClosesTheSessionAndBindsTheNewTrigger) {
    servePortal();
    auto shortcut = makeShortcut();
    QSignalSpy triggered(shortcut.get(), &QuickSearchShortcut::triggered);
    shortcut->configure(QStringLiteral("commandShiftSpace"));
    ASSERT_TRUE(eventually([&] { return shortcut->isRegistered(); }));
    shortcut->configure(QStringLiteral("controlOptionSpace"));
    // No events are handled between `configure` and this check, so `configure` itself must have
    // dropped the old binding. Without that, the wait below would succeed at once on the old
    // registration.
    EXPECT_FALSE(shortcut->isRegistered()) << "the old binding is gone while the portal answers";
    ASSERT_TRUE(eventually([&] { return shortcut->isRegistered(); }));

    EXPECT_EQ(portal->preferredTriggers,
              (QStringList{QStringLiteral("CTRL+SHIFT+space"), QStringLiteral("CTRL+ALT+space")}));
    ASSERT_EQ(portal->sessions.size(), 2);
    // Closing is a message that the portal receives in its own time, hence the wait. Comparing the
    // whole list also shows that the new session was not closed along with the old one.
    ASSERT_TRUE(eventually([&] {
        return portal->closedSessions == QStringList{portal->sessions.at(0)};
    })) << describe(portal->closedSessions);

    // The closed session's shortcut summons nothing; the new one does.
    portal->activate(portal->sessions.at(0));
    portal->activate(portal->sessions.at(1));
    ASSERT_TRUE(eventually([&] { return triggered.count() >= 1; }));
    EXPECT_EQ(triggered.count(), 1);

    // Turning the hot key off closes the second session too, so both lists then hold the same two
    // sessions in the same order.
    shortcut->configure(QStringLiteral("disabled"));
    EXPECT_FALSE(shortcut->isRegistered());
    ASSERT_TRUE(eventually([&] { return portal->closedSessions == portal->sessions; }))
        << describe(portal->closedSessions);
}

// A choice changed again before the portal answered: the replaced request's session is closed
// when the portal names it, and only the last choice is bound.
TEST_F(PortalHotKeyTest, AChoiceReplacedWhileThePortalAnswersLeavesNoSessionOpen) {
    servePortal();
    auto shortcut = makeShortcut();
    shortcut->configure(QStringLiteral("commandShiftSpace"));
    ASSERT_TRUE(eventually([&] { return shortcut->isRegistered(); }));
    // These two calls follow each other without handling events, so no answer to the first can
    // have been seen when the second replaces it.
    shortcut->configure(QStringLiteral("controlOptionSpace"));
    shortcut->configure(QStringLiteral("commandShiftSpace"));
    ASSERT_TRUE(eventually([&] { return shortcut->isRegistered(); }));

    EXPECT_EQ(portal->preferredTriggers, (QStringList{QStringLiteral("CTRL+SHIFT+space"),
                                                      QStringLiteral("CTRL+SHIFT+space")}));
    // One session was bound first, one was replaced before binding, and one is in use now. That
    // makes three sessions but only two bound triggers, and CTRL+ALT+space is not among them.
    ASSERT_EQ(portal->sessions.size(), 3);
    ASSERT_TRUE(eventually([&] { return portal->closedSessions.size() == 2; }))
        << describe(portal->closedSessions.size());
    EXPECT_FALSE(portal->closedSessions.contains(portal->sessions.at(2)));
}

// Response codes the fake gives at the two steps of a registration: 0 lets the step succeed,
// anything else refuses it.
struct RefusalCase {
    const char* name;
    uint createSessionCode;
    uint bindCode;
};

// The fixture already derives from `testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class PortalRefusalTest : public PortalHotKeyTest,
                          public testing::WithParamInterface<RefusalCase> {};

// A request the user dismissed or the desktop ended leaves no hot key: said once, like a
// desktop without one, and not as a combination in use (there is no other to choose).
TEST_P(PortalRefusalTest, IsReportedUnavailableOnce) {
    servePortal();
    // Both codes must be in place before `configure` sends its first request. With 0 and 1, the
    // session opens and only the binding is refused, so there is a session left to close.
    portal->createSessionCode = GetParam().createSessionCode;
    portal->bindCode = GetParam().bindCode;
    auto shortcut = makeShortcut();
    QSignalSpy failed(shortcut.get(), &QuickSearchShortcut::failed);
    QSignalSpy availableChanged(shortcut.get(), &QuickSearchShortcut::availableChanged);

    shortcut->configure(QStringLiteral("commandShiftSpace"));
    ASSERT_TRUE(eventually([&] { return !shortcut->isAvailable(); }));
    EXPECT_EQ(availableChanged.count(), 1);
    EXPECT_FALSE(shortcut->isRegistered());
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(shortcut->unavailableText(), kUnavailable);
    // Every session the refused registration opened is closed again.
    ASSERT_TRUE(eventually([&] { return portal->closedSessions == portal->sessions; }))
        << describe(portal->closedSessions);

    // Repeating the same choice after a refusal must not log the text again: the list still holds
    // exactly one line.
    shortcut->configure(QStringLiteral("commandShiftSpace")); // the window reopened
    EXPECT_EQ(portalLogLines, QStringList{kUnavailable});
}

INSTANTIATE_TEST_SUITE_P(Responses, PortalRefusalTest,
                         testing::Values(RefusalCase{"SessionDismissed", 1, 0},
                                         RefusalCase{"BindingDismissed", 0, 1},
                                         RefusalCase{"BindingEnded", 0, 2}),
                         [](const testing::TestParamInfo<RefusalCase>& testCase) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(testCase.param.name);
                         });

// Without the portal's global shortcuts (no portal at all, or a portal without the interface)
// the hot key is unavailable: said once in the log, and the settings show the text.
TEST_F(PortalHotKeyTest, WithoutThePortalTheHotKeyIsUnavailableOnce) {
    for (const bool otherPortal : {false, true}) {
        SCOPED_TRACE(otherPortal ? "a portal without global shortcuts" : "no portal");
        portalLogLines.clear();
        // Lives for one round and is declared before the shortcut, so the shortcut is destroyed
        // first. The round without a portal comes first.
        std::optional<FakePortalWithoutShortcuts> settingsOnly;
        if (otherPortal)
            settingsOnly.emplace(bus.connect());
        auto shortcut = makeShortcut();
        EXPECT_TRUE(shortcut->isAvailable()) << "not known before the portal is asked";
        QSignalSpy failed(shortcut.get(), &QuickSearchShortcut::failed);

        shortcut->configure(QStringLiteral("commandShiftSpace"));
        ASSERT_TRUE(eventually([&] { return !shortcut->isAvailable(); }));
        // Further choices while the portal is known to be missing neither report a failure nor add
        // to the log.
        shortcut->configure(QStringLiteral("controlOptionSpace"));
        shortcut->configure(QStringLiteral("commandShiftSpace"));
        EXPECT_FALSE(shortcut->isRegistered());
        EXPECT_EQ(failed.count(), 0);
        EXPECT_EQ(portalLogLines, QStringList{kUnavailable});
        // Succeeds at once, unlike a real combination, because switching off needs no answer from
        // a portal.
        EXPECT_TRUE(shortcut->configure(QStringLiteral("disabled")));
    }
}

TEST(PortalTriggerTest, NamesTheCombinationAsThePortalReadsIt) {
    EXPECT_EQ(PortalHotKeyBackend::triggerFor(GlobalHotKey::kControlShift),
              QStringLiteral("CTRL+SHIFT+space"));
    EXPECT_EQ(PortalHotKeyBackend::triggerFor(GlobalHotKey::kControlAlt),
              QStringLiteral("CTRL+ALT+space"));
}

// One desktop session and the backend expected for it. The three strings are passed as arguments,
// so the test does not depend on the environment it runs in.
struct DesktopCase {
    const char* name;
    const char* platform;
    const char* waylandDisplay;
    const char* sessionType;
    HotKeyDesktop desktop;
};

class HotKeyDesktopTest : public testing::TestWithParam<DesktopCase> {};

TEST_P(HotKeyDesktopTest, PicksTheBackendForTheSession) {
    const DesktopCase& c = GetParam();
    EXPECT_EQ(hotKeyDesktopFor(QString::fromLatin1(c.platform), QByteArray(c.waylandDisplay),
                               QByteArray(c.sessionType)),
              c.desktop);
}

// With `xcb`, a single Wayland hint is enough to choose the portal: a display of `wayland-0` with
// an empty session type does it, and so does an empty display with the type `wayland`. X11 is
// chosen when neither hint is present. The platform name counts first, so `offscreen` gets no
// backend even inside a Wayland session.
INSTANTIATE_TEST_SUITE_P(
    Sessions, HotKeyDesktopTest,
    testing::Values(
        DesktopCase{"X11", "xcb", "", "x11", HotKeyDesktop::x11},
        DesktopCase{"X11WithoutSessionType", "xcb", "", "", HotKeyDesktop::x11},
        DesktopCase{"NativeWayland", "wayland", "wayland-0", "wayland", HotKeyDesktop::portal},
        DesktopCase{"WaylandWithEgl", "wayland-egl", "wayland-0", "", HotKeyDesktop::portal},
        DesktopCase{"XWaylandByDisplay", "xcb", "wayland-0", "", HotKeyDesktop::portal},
        DesktopCase{"XWaylandBySessionType", "xcb", "", "wayland", HotKeyDesktop::portal},
        DesktopCase{"Offscreen", "offscreen", "", "", HotKeyDesktop::none},
        DesktopCase{"OffscreenInAWaylandSession", "offscreen", "wayland-0", "wayland",
                    HotKeyDesktop::none}),
    [](const testing::TestParamInfo<DesktopCase>& testCase) {
        return std::string(testCase.param.name);
    });

} // namespace
} // namespace tamrel::test
