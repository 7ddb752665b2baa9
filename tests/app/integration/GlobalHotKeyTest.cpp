/*
 * Checks how the Quick Search shortcut turns a stored choice into a global hot key, with a fake
 * backend in place of a desktop. A call to configure() leads the shortcut to install a press
 * handler and register a key; the backend's answer, given at once or held back by the test, then
 * decides the state and which signals go out. Test and backend meet in one shared
 * FakeBackendState, since the shortcut owns the backend itself. Presses travel through the event
 * loop, so a test has to process events before it counts them. The last test covers the filter
 * that tells a held key from a new press.
 */
#include "integration/QuickSearchShortcut.h"
#include "integration/XcbHotKeyBackend.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A backend that records the registration and lets the test press the key or refuse it.
struct FakeBackendState {
    // Read at each call, so a test may switch it off after the shortcut was built.
    bool available = true;
    bool refuseHandler = false;
    // Consulted only while answerLater is false; a held answer gets its outcome from the test.
    bool refuseKey = false;
    bool answerLater = false; // hold answers until the test gives them
    bool handlerInstalled = false;
    // The callback of the latest registration held back. Calling it does not clear it, so a test
    // can answer the same registration twice.
    HotKeyBackend::Answer heldAnswer;
    // Empty when no key is asked for. It is also set while an answer is held, so a value here does
    // not yet mean that the key is registered.
    std::optional<std::uint16_t> key;
    std::function<void()> onPress;
    // Counts successful installs and is not lowered by a removal, which lets a test tell a fresh
    // handler from one that was kept.
    int handlersInstalled = 0;
};

// Keeps nothing of its own but the pointer to the shared state, so a test can steer and inspect it
// after handing it to the shortcut, and can still read that state once the backend is destroyed.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(std::shared_ptr<FakeBackendState> state) : state_(state) {}
    bool isAvailable() const override { return state_->available; }
    bool installHandler(std::function<void()> onPress) override {
        // Refuses before anything is stored, so a failed install leaves no handler and does not
        // count.
        if (state_->refuseHandler || !state_->available)
            return false;
        EXPECT_FALSE(state_->handlerInstalled) << "a second handler without removing the first";
        state_->handlerInstalled = true;
        state_->onPress = std::move(onPress);
        ++state_->handlersInstalled;
        return true;
    }
    void removeHandler() override {
        state_->handlerInstalled = false;
        state_->onPress = nullptr;
    }
    // Unless answers are held, the answer is called from inside this function. The shortcut
    // therefore has to cope with an outcome that arrives before registerKey() has returned.
    void registerKey(std::uint16_t modifiers, Answer answer) override {
        EXPECT_TRUE(state_->handlerInstalled);
        if (state_->answerLater) {
            // Recorded although nothing is granted yet, so that a test can see which combination
            // is being waited for.
            state_->key = modifiers;
            state_->heldAnswer = std::move(answer);
        } else if (state_->refuseKey) {
            // The key stays as it was: after a refusal on a fresh state it is still empty.
            answer(Outcome::refused, {});
        } else {
            state_->key = modifiers;
            answer(Outcome::registered, {});
        }
    }
    void unregisterKey() override {
        state_->key.reset();
        state_->heldAnswer = nullptr; // a replaced registration is never answered
    }

private:
    std::shared_ptr<FakeBackendState> state_;
};

// Member order matters: the state has to exist before the shortcut's backend takes it, and the
// shortcut before the spies connect to it. Destruction runs the other way round.
struct HotKeyHarness {
    std::shared_ptr<FakeBackendState> state = std::make_shared<FakeBackendState>();
    QuickSearchShortcut shortcut{std::make_unique<FakeHotKeyBackend>(state)};
    QSignalSpy triggered{&shortcut, &QuickSearchShortcut::triggered};
    QSignalSpy failed{&shortcut, &QuickSearchShortcut::failed};
    QSignalSpy registeredChanged{&shortcut, &QuickSearchShortcut::registeredChanged};
    QSignalSpy availableChanged{&shortcut, &QuickSearchShortcut::availableChanged};

    void press() {
        // Calling an empty std::function would throw, so a missing handler is reported as a test
        // failure first.
        ASSERT_TRUE(state->onPress);
        state->onPress();
    }
};

struct ModifierCase {
    const char* name;
    QString choice;
    std::uint16_t modifiers;
};

class HotKeyModifierTest : public testing::TestWithParam<ModifierCase> {};

// The fake answers during configure(), so the true result, the key and the registered state can
// all be checked without running the event loop.
TEST_P(HotKeyModifierTest, RegistersTheChoicesCombination) {
    HotKeyHarness harness;
    EXPECT_TRUE(harness.shortcut.configure(GetParam().choice));
    ASSERT_TRUE(harness.state->key.has_value());
    EXPECT_EQ(*harness.state->key, GetParam().modifiers);
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

// An empty, unknown or wrongly cased choice falls back to Control+Shift and still registers.
// "ControlOptionSpace" differs from the Control+Alt choice only in its first letter, which shows
// that the match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Choices, HotKeyModifierTest,
    testing::Values(ModifierCase{"ControlAlt", "controlOptionSpace", GlobalHotKey::kControlAlt},
                    ModifierCase{"ControlShift", "commandShiftSpace", GlobalHotKey::kControlShift},
                    ModifierCase{"Empty", "", GlobalHotKey::kControlShift},
                    ModifierCase{"Unknown", "hyperSpace", GlobalHotKey::kControlShift},
                    ModifierCase{"WrongCase", "ControlOptionSpace", GlobalHotKey::kControlShift}),
    [](const testing::TestParamInfo<ModifierCase>& testCase) {
        // GoogleTest allows only letters, digits and underscores here, and names must be unique.
        // The choice itself would not do, as it is empty in one case.
        return std::string(testCase.param.name);
    });

// X11 gives Shift the bit 1, Control 4 and Alt (Mod1) 8, so Control+Shift is 4 + 1 = 0x05 and
// Control+Alt is 4 + 8 = 0x0c.
TEST(GlobalHotKeyTest, XModifierMasksAreControlWithShiftOrAlt) {
    EXPECT_EQ(GlobalHotKey::kControlShift, 0x05);
    EXPECT_EQ(GlobalHotKey::kControlAlt, 0x0c);
}

TEST(GlobalHotKeyTest, DisablingRemovesKeyAndHandlerAndPressesNoLongerTrigger) {
    HotKeyHarness harness;
    ASSERT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    auto stalePress = harness.state->onPress;
    // Turning the key off counts as success: configure() returns true and no failure is signalled,
    // although no key is registered afterwards.
    EXPECT_TRUE(harness.shortcut.configure("disabled"));
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::off);
    EXPECT_FALSE(harness.state->key.has_value());
    EXPECT_FALSE(harness.state->handlerInstalled);
    EXPECT_EQ(harness.failed.count(), 0);

    EXPECT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    // The first install made the count 1. Had the handler been kept through "disabled", it would
    // still be 1 now.
    EXPECT_EQ(harness.state->handlersInstalled, 2) << "a fresh handler";
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

TEST(GlobalHotKeyTest, EachPressRunsTheActionOnceAfterThePressWasHandled) {
    HotKeyHarness harness;
    ASSERT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    // Two presses before any event is processed: they must queue up as two triggers and not merge
    // into one.
    harness.press();
    harness.press();
    EXPECT_EQ(harness.triggered.count(), 0) << "handed to the event loop, not run inside";
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.triggered.count(), 2);
}

TEST(GlobalHotKeyTest, ARefusedKeyLeavesTheHandlerAndReportsItInUse) {
    HotKeyHarness harness;
    harness.state->refuseKey = true;
    EXPECT_FALSE(harness.shortcut.configure("commandShiftSpace"));
    // The two steps are tracked apart: the handler went in and only the key was refused, which is
    // a different state from off.
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::handlerOnly);
    ASSERT_EQ(harness.failed.count(), 1);
    // Takes the first argument of the first emission, which is the text shown to the user.
    EXPECT_EQ(harness.failed.at(0).at(0).toString(),
              "The global shortcut is already in use. Choose another combination in Settings. "
              "Ctrl+K still works in Tamrel.");

    harness.state->refuseKey = false;
    // The same choice is tried again and not skipped as unchanged. The fake would also complain
    // here if a second handler were installed over the one left from the refusal.
    EXPECT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

struct AlertCase {
    const char* name;
    std::vector<std::pair<QString, bool>> steps; // choice, whether the key is refused
    int alerts;
};

class HotKeyAlertTest : public testing::TestWithParam<AlertCase> {};

// The results of configure() are not checked, because a sequence may mix successes and refusals;
// only the number of failed signals matters.
TEST_P(HotKeyAlertTest, AlertsOnlyForANewChoiceOrAFreshFailure) {
    HotKeyHarness harness;
    for (const auto& [choice, refused] : GetParam().steps) {
        // Set before configure(), since the fake reads it during that call.
        harness.state->refuseKey = refused;
        harness.shortcut.configure(choice);
    }
    EXPECT_EQ(harness.failed.count(), GetParam().alerts);
}

// The same choice failing twice gives 1 alert, as the user has already been told. Another choice
// failing gives a second one. A success followed by a failure of the same choice gives 1, because
// that failure is new.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HotKeyAlertTest,
    testing::Values(AlertCase{"FirstFailure", {{"commandShiftSpace", true}}, 1},
                    AlertCase{"ReopenedWindowSameFailure",
                              {{"commandShiftSpace", true}, {"commandShiftSpace", true}},
                              1},
                    AlertCase{"OtherChoiceFailsToo",
                              {{"commandShiftSpace", true}, {"controlOptionSpace", true}},
                              2},
                    AlertCase{"FailureAfterSuccess",
                              {{"commandShiftSpace", false}, {"commandShiftSpace", true}},
                              1},
                    AlertCase{"DisabledNeverFails", {{"disabled", true}, {"disabled", true}}, 0}),
    [](const testing::TestParamInfo<AlertCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(GlobalHotKeyTest, WithoutAHotKeyDesktopRegistrationFailsSilently) {
    HotKeyHarness harness;
    // The harness starts out available, so this has to come before the first configure().
    harness.state->available = false;
    EXPECT_FALSE(harness.shortcut.configure("commandShiftSpace"));
    EXPECT_FALSE(harness.shortcut.isAvailable());
    EXPECT_EQ(harness.failed.count(), 0) << "the settings say it is unavailable instead";
    // Choosing "disabled" asks nothing of the desktop, so it succeeds even here.
    EXPECT_TRUE(harness.shortcut.configure("disabled"));
}

namespace {
// Global because a Qt message handler is a plain function pointer and cannot capture anything. A
// test clears it before installing the handler, or it would see lines from an earlier one.
QStringList loggedLines;
void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    loggedLines.append(message);
}
} // namespace

// Without system-wide keys the log says so once, however often the window reopens.
TEST(GlobalHotKeyTest, WithoutAHotKeyDesktopTheLogSaysSoOnce) {
    HotKeyHarness harness;
    harness.state->available = false;
    loggedLines.clear();
    // The handler is process-wide, so the previous one is kept and put back before the
    // expectations run.
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    harness.shortcut.configure("commandShiftSpace");
    harness.shortcut.configure("commandShiftSpace");
    harness.shortcut.configure("controlOptionSpace");
    qInstallMessageHandler(previous);
    // The whole list is compared: three attempts with two different choices give one line, and an
    // unrelated Qt message in between would fail the test too.
    EXPECT_EQ(loggedLines, QStringList{QString::fromUtf8(QuickSearchShortcut::kUnavailableText)});
    EXPECT_TRUE(harness.shortcut.unavailableText().contains(u"Ctrl+K"));
}

// The desktop may answer later (a portal asks the user): the hot key waits, then follows the
// answer; the settings hear of each change.
struct LateAnswerCase {
    const char* name;
    HotKeyBackend::Outcome outcome;
    // The text that comes with the answer. The shortcut is expected to report it only when the
    // outcome is registered, and an empty string otherwise.
    QString trigger;
    GlobalHotKey::State state;
    bool available;
    int alerts;
    QStringList log;
};

class HotKeyLateAnswerTest : public testing::TestWithParam<LateAnswerCase> {};

TEST_P(HotKeyLateAnswerTest, TheStateFollowsTheAnswerWhenItComes) {
    const LateAnswerCase& c = GetParam();
    HotKeyHarness harness;
    harness.state->answerLater = true;
    loggedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    EXPECT_FALSE(harness.shortcut.configure("controlOptionSpace")) << "not in force yet";
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::pending);
    EXPECT_FALSE(harness.shortcut.isRegistered());
    ASSERT_TRUE(harness.state->heldAnswer);

    // Answers from outside configure(), as a desktop would after asking the user.
    harness.state->heldAnswer(c.outcome, c.trigger);
    // A second answer to the same registration changes nothing.
    harness.state->heldAnswer(HotKeyBackend::Outcome::registered, QStringLiteral("F12"));
    qInstallMessageHandler(previous);

    EXPECT_EQ(harness.shortcut.state(), c.state);
    EXPECT_EQ(harness.shortcut.isRegistered(), c.state == GlobalHotKey::State::registered);
    // Refused and unavailable go from not registered to not registered, so they must not signal a
    // change.
    EXPECT_EQ(harness.registeredChanged.count(), harness.shortcut.isRegistered() ? 1 : 0);
    EXPECT_EQ(harness.shortcut.trigger(),
              c.state == GlobalHotKey::State::registered ? c.trigger : QString());
    // The fake's own available flag stays true throughout, so an "unavailable" here can only come
    // from the answer.
    EXPECT_EQ(harness.shortcut.isAvailable(), c.available);
    EXPECT_EQ(harness.availableChanged.count(), c.available ? 0 : 1);
    EXPECT_EQ(harness.failed.count(), c.alerts);
    EXPECT_EQ(loggedLines, c.log);
}

// The second case asks for Control+Alt but is told "Super+F", and the desktop's text wins. Refused
// and unavailable end in the same state; they differ in that a refusal alerts the user, while
// unavailability is only logged.
INSTANTIATE_TEST_SUITE_P(
    Answers, HotKeyLateAnswerTest,
    testing::Values(LateAnswerCase{"Registered",
                                   HotKeyBackend::Outcome::registered,
                                   "Ctrl+Alt+Space",
                                   GlobalHotKey::State::registered,
                                   true,
                                   0,
                                   {}},
                    LateAnswerCase{"RegisteredWithTheDesktopsOwnKey",
                                   HotKeyBackend::Outcome::registered,
                                   "Super+F",
                                   GlobalHotKey::State::registered,
                                   true,
                                   0,
                                   {}},
                    LateAnswerCase{"Refused",
                                   HotKeyBackend::Outcome::refused,
                                   "",
                                   GlobalHotKey::State::handlerOnly,
                                   true,
                                   1,
                                   {}},
                    LateAnswerCase{"Unavailable",
                                   HotKeyBackend::Outcome::unavailable,
                                   "",
                                   GlobalHotKey::State::handlerOnly,
                                   false,
                                   0,
                                   {QString::fromUtf8(QuickSearchShortcut::kUnavailableText)}}),
    [](const testing::TestParamInfo<LateAnswerCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(GlobalHotKeyTest, AnAnswerToAReplacedRegistrationIsDropped) {
    HotKeyHarness harness;
    harness.state->answerLater = true;
    harness.shortcut.configure("commandShiftSpace");
    // Copied before the next configure(), because unregistering clears the held answer and the new
    // registration stores its own.
    const HotKeyBackend::Answer stale = harness.state->heldAnswer;
    ASSERT_TRUE(stale);
    harness.shortcut.configure("controlOptionSpace");
    ASSERT_TRUE(harness.state->heldAnswer);
    EXPECT_EQ(*harness.state->key, GlobalHotKey::kControlAlt);

    // A refusal that was let through would leave the pending state and raise an alert, so both are
    // checked before the current answer is given.
    stale(HotKeyBackend::Outcome::refused, {});
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::pending);
    EXPECT_EQ(harness.failed.count(), 0);
    harness.state->heldAnswer(HotKeyBackend::Outcome::registered, {});
    EXPECT_TRUE(harness.shortcut.isRegistered());

    // Disabling while an answer is awaited leaves nothing to answer.
    harness.shortcut.configure("controlOptionSpace");
    harness.shortcut.configure("disabled");
    EXPECT_FALSE(harness.state->heldAnswer);
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::off);
}

// The state and the copied answer are declared outside the block, so both outlive the shortcut,
// and the answer can be called when its receiver no longer exists.
TEST(GlobalHotKeyTest, AnAnswerAfterTheHotKeyIsGoneIsDropped) {
    auto state = std::make_shared<FakeBackendState>();
    state->answerLater = true;
    HotKeyBackend::Answer late;
    {
        QuickSearchShortcut shortcut{std::make_unique<FakeHotKeyBackend>(state)};
        shortcut.configure("commandShiftSpace");
        late = state->heldAnswer; // the backend is gone with the hot key; a copy outlives both
    }
    ASSERT_TRUE(late);
    late(HotKeyBackend::Outcome::registered, {}); // must not touch the destroyed hot key
}

// The numbers are event times. 130 follows 100 without a release, so the key is still down. The
// release at 160 is cancelled by a press at 160. The release at 400 stands, as the next press
// comes only at 900.
TEST(KeyRepeatFilterTest, AHeldKeyCountsOnceUntilReleased) {
    KeyRepeatFilter filter;
    EXPECT_TRUE(filter.press(100));
    EXPECT_FALSE(filter.press(130)) << "detectable auto-repeat: presses without release";
    filter.release(160);
    EXPECT_FALSE(filter.press(160)) << "classic auto-repeat: release and press share a time";
    filter.release(400);
    EXPECT_TRUE(filter.press(900));
}

} // namespace
} // namespace tamrel::test
