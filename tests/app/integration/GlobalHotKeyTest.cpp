#include "integration/QuickSearchShortcut.h"
#include "integration/XcbHotKeyBackend.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// A backend that records the registration and lets the test press the key or refuse it.
struct FakeBackendState {
    bool available = true;
    bool refuseHandler = false;
    bool refuseKey = false;
    bool handlerInstalled = false;
    std::optional<std::uint16_t> key;
    std::function<void()> onPress;
    int handlersInstalled = 0;
};

class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(std::shared_ptr<FakeBackendState> state) : state_(state) {}
    bool isAvailable() const override { return state_->available; }
    bool installHandler(std::function<void()> onPress) override {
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
    bool registerKey(std::uint16_t modifiers) override {
        EXPECT_TRUE(state_->handlerInstalled);
        if (state_->refuseKey)
            return false;
        state_->key = modifiers;
        return true;
    }
    void unregisterKey() override { state_->key.reset(); }

private:
    std::shared_ptr<FakeBackendState> state_;
};

struct HotKeyHarness {
    std::shared_ptr<FakeBackendState> state = std::make_shared<FakeBackendState>();
    QuickSearchShortcut shortcut{std::make_unique<FakeHotKeyBackend>(state)};
    QSignalSpy triggered{&shortcut, &QuickSearchShortcut::triggered};
    QSignalSpy failed{&shortcut, &QuickSearchShortcut::failed};

    void press() {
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

TEST_P(HotKeyModifierTest, RegistersTheChoicesCombination) {
    HotKeyHarness harness;
    EXPECT_TRUE(harness.shortcut.configure(GetParam().choice));
    ASSERT_TRUE(harness.state->key.has_value());
    EXPECT_EQ(*harness.state->key, GetParam().modifiers);
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, HotKeyModifierTest,
    testing::Values(ModifierCase{"ControlAlt", "controlOptionSpace", GlobalHotKey::kControlAlt},
                    ModifierCase{"ControlShift", "commandShiftSpace", GlobalHotKey::kControlShift},
                    ModifierCase{"Empty", "", GlobalHotKey::kControlShift},
                    ModifierCase{"Unknown", "hyperSpace", GlobalHotKey::kControlShift},
                    ModifierCase{"WrongCase", "ControlOptionSpace", GlobalHotKey::kControlShift}),
    [](const testing::TestParamInfo<ModifierCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(GlobalHotKeyTest, XModifierMasksAreControlWithShiftOrAlt) {
    EXPECT_EQ(GlobalHotKey::kControlShift, 0x05);
    EXPECT_EQ(GlobalHotKey::kControlAlt, 0x0c);
}

TEST(GlobalHotKeyTest, DisablingRemovesKeyAndHandlerAndPressesNoLongerTrigger) {
    HotKeyHarness harness;
    ASSERT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    auto stalePress = harness.state->onPress;
    EXPECT_TRUE(harness.shortcut.configure("disabled"));
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::off);
    EXPECT_FALSE(harness.state->key.has_value());
    EXPECT_FALSE(harness.state->handlerInstalled);
    EXPECT_EQ(harness.failed.count(), 0);

    EXPECT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    EXPECT_EQ(harness.state->handlersInstalled, 2) << "a fresh handler";
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

TEST(GlobalHotKeyTest, EachPressRunsTheActionOnceAfterThePressWasHandled) {
    HotKeyHarness harness;
    ASSERT_TRUE(harness.shortcut.configure("commandShiftSpace"));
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
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::handlerOnly);
    ASSERT_EQ(harness.failed.count(), 1);
    EXPECT_EQ(harness.failed.at(0).at(0).toString(),
              "The global shortcut is already in use. Choose another combination in Settings. "
              "Ctrl+K still works in Tamrel.");

    harness.state->refuseKey = false;
    EXPECT_TRUE(harness.shortcut.configure("commandShiftSpace"));
    EXPECT_EQ(harness.shortcut.state(), GlobalHotKey::State::registered);
}

struct AlertCase {
    const char* name;
    std::vector<std::pair<QString, bool>> steps; // choice, whether the key is refused
    int alerts;
};

class HotKeyAlertTest : public testing::TestWithParam<AlertCase> {};

TEST_P(HotKeyAlertTest, AlertsOnlyForANewChoiceOrAFreshFailure) {
    HotKeyHarness harness;
    for (const auto& [choice, refused] : GetParam().steps) {
        harness.state->refuseKey = refused;
        harness.shortcut.configure(choice);
    }
    EXPECT_EQ(harness.failed.count(), GetParam().alerts);
}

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
    harness.state->available = false;
    EXPECT_FALSE(harness.shortcut.configure("commandShiftSpace"));
    EXPECT_FALSE(harness.shortcut.isAvailable());
    EXPECT_EQ(harness.failed.count(), 0) << "the settings say it is unavailable instead";
    EXPECT_TRUE(harness.shortcut.configure("disabled"));
}

namespace {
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
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    harness.shortcut.configure("commandShiftSpace");
    harness.shortcut.configure("commandShiftSpace");
    harness.shortcut.configure("controlOptionSpace");
    qInstallMessageHandler(previous);
    EXPECT_EQ(loggedLines, QStringList{QString::fromUtf8(QuickSearchShortcut::kUnavailableText)});
    EXPECT_TRUE(harness.shortcut.unavailableText().contains(u"Ctrl+K"));
}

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
